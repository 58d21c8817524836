#pragma once
// TKXDataBaseStatistics: sums and averages of a set of items (count, size, duration, bit
// rate, sample rate, rating) and the status texts of lists and trees rendered from them.
//
// Status templates: "%c" takes a value of the first set, "&c" of the second: 1 the title,
// 2 the size, 3 the duration, 4 the bit rate, 5 the sample rate, 6 the description, 7 the
// number of items, 8 the rating; "%%" and "&&" are the characters themselves, any other
// character after them gives nothing, "//" is a "/". A single "/" ends a section: a section
// with a code is kept when its last value is not empty, a section of plain text when the
// value before it was not empty (so a leading plain section is dropped). Without any "/" the
// text is empty when its last code's value was.
//
// Thread rules: runs on the thread that calls it, reading items that thread may read.

#include "items/KXIDLists.h"

#include <QString>

#include <cstdint>

class TKXDataBase;

struct TKXDataBaseStatisticsSnapshot
{
    uint32_t ItemsCount = 0;
    int64_t FilesSize = 0;  // bytes
    double Duration = 0;    // seconds
    int64_t BitRate = 0;    // averages, rounded down
    int64_t SampleRate = 0;
    int32_t Rate = 0;
    QString ItemsCount_Str, FilesSize_Str, Duration_Str, BitRate_Str, SampleRate_Str, Rate_Str;
};

class TKXDataBaseStatistics
{
public:
    explicit TKXDataBaseStatistics(TKXDataBase& aParent) : FParent(aParent) {}

    int64_t FilesSizeOf(const TDBFieldIDList& items) const;
    QString FilesSizeOf_Str(const TDBFieldIDList& items) const;
    TKXDataBaseStatisticsSnapshot Snapshot(const TDBFieldIDList& items) const;
    // items2 null: an empty second set.
    QString Format(const TDBFieldIDList& items1, const TDBFieldIDList* items2, const QString& fmtString,
                   const QString& title, const QString& description) const;
    QString Format(const TDBFieldIDList& items, const QString& fmtString, const QString& title,
                   const QString& description) const
    {
        return Format(items, nullptr, fmtString, title, description);
    }

private:
    TKXDataBase& FParent;
};
