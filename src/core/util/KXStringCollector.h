#pragma once
// Groups the equal strings of a numbered list: each distinct string is kept once, in sorted
// order (the locale's comparison, ignoring case unless CaseSensitive is set), with the indexes
// at which it occurred, in the order they were added, and one free pointer for the caller.
// The spelling added first is the one kept. The move/copy preview builds its folder tree from
// it level by level.
//
// Index lists grow geometrically, so a list of many distinct strings costs memory in
// proportion to the indexes it holds; Indexs and Pack hand out and keep exact-length arrays.
//
// Thread rules: one collector, one thread at a time.

#include "util/KXBaseList.h"

#include <QCollator>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct TStrCollectorData
{
    TBaseList Indexs;       // every index collected for the string, in the order added
    void* Data = nullptr;   // the caller's; the collector never touches what it points to
    int32_t Len() const { return int32_t(Indexs.size()); }
};

class TStringCollector
{
public:
    TStringCollector();

    // Appends stringIndex to the record of s, adding s when absent; returns the position of s.
    int Add(const QString& s, int32_t stringIndex);
    // Clears the collector and adds every string of source with its own position as index.
    void FillItems(const QStringList& source);
    // The position of s, -1 when absent.
    int IndexOf(const QString& s) const;

    int Count() const { return int(FItems.size()); }
    const QString& Strings(int index) const { return FItems.at(size_t(index))->Text; }
    TBaseList Indexs(int index) const { return FItems.at(size_t(index))->Record.Indexs; }
    const TStrCollectorData& Record(int index) const { return FItems.at(size_t(index))->Record; }
    void* Data(int index) const { return FItems.at(size_t(index))->Record.Data; }
    void SetData(int index, void* data) { FItems.at(size_t(index))->Record.Data = data; }

    // Gives every index list back the room it does not use.
    void Pack();
    void Delete(int index);
    void Clear() { FItems.clear(); }

    bool CaseSensitive() const { return FCollator.caseSensitivity() == Qt::CaseSensitive; }
    // Re-sorts the strings held; strings that now compare equal stay apart.
    void SetCaseSensitive(bool value);

private:
    struct TEntry
    {
        QString Text;
        TStrCollectorData Record;
    };
    // The first position whose string does not sort before s; found tells an equal one.
    size_t LowerBound(const QString& s, bool& found) const;

    QCollator FCollator;
    std::vector<std::unique_ptr<TEntry>> FItems; // pointers: an insertion moves only them
};
