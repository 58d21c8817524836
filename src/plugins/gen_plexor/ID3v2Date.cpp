/*
 * Cuts a timestamp at fixed character positions, taking the time only once the date has matched;
 * digits are not checked for range, so month 13 passes.
 */
#include "ID3v2Date.h"

namespace {

bool DigitsAt(QByteArrayView Text, qsizetype From, qsizetype Count)
{
    // Tested first, so the loop never indexes past the end of a short Text.
    if (Text.size() < From + Count)
        return false;
    for (qsizetype i = From; i < From + Count; ++i)
        if (Text[i] < '0' || Text[i] > '9')
            return false;
    return true;
}

} // namespace

TID3v2Date SplitID3v2Date(QByteArrayView Text)
{
    TID3v2Date date;
    if (!DigitsAt(Text, 0, 4)) {
        date.Year = Text.toByteArray();
        return date;
    }
    date.Year = Text.first(4).toByteArray();
    date.OnlyYear = Text.size() == 4;
    if (Text.size() >= 10 && Text[4] == '-' && DigitsAt(Text, 5, 2) && Text[7] == '-' && DigitsAt(Text, 8, 2)) {
        // Day goes before month: "1958-02-11T20:30" gives "1102", then "2030" as Time.
        date.Date = Text.sliced(8, 2).toByteArray() + Text.sliced(5, 2).toByteArray();
        if (Text.size() >= 16 && (Text[10] == 'T' || Text[10] == ' ') && DigitsAt(Text, 11, 2) && Text[13] == ':'
            && DigitsAt(Text, 14, 2))
            date.Time = Text.sliced(11, 2).toByteArray() + Text.sliced(14, 2).toByteArray();
    }
    return date;
}
