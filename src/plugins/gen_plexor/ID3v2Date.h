#pragma once
// A year or date text as the frames of version 2.3 hold it: "TYER" the four-digit year, "TDAT"
// the day and month (DDMM), "TIME" the hours and minutes (HHMM). Version 2.4 keeps the whole
// timestamp ("1958-02-11T20:30") in one frame; readers of 2.3 show no year at all when "TYER"
// holds more than the year.
//
// Thread rules: pure function, safe from any thread.

#include <QByteArray>
#include <QByteArrayView>

struct TID3v2Date {
    QByteArray Year;       // the leading four digits; the whole text when it has none
    QByteArray Date;       // DDMM, empty unless the text goes on with "-MM-DD"
    QByteArray Time;       // HHMM, empty unless the date goes on with "THH:MM" or " HH:MM"
    bool OnlyYear = false; // the text is four digits and nothing else
};

TID3v2Date SplitID3v2Date(QByteArrayView Text);
