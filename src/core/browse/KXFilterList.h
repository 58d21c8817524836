#pragma once
// The catalogue document's named filters, and their stream: the same bytes are the catalogue
// file's filter section, a ".kxf" filter-set file and the built-in default set "FILTERS".
//
//   signature   26 bytes  "Korvex FilterList bin data" (ANSI, no length, no terminator)
//   version     int32     1
//   N           int32     the number of filters, then N filter records:
//     name      stream string
//     F         int32     the number of frames, then F frame records of 28 bytes + a text:
//       0 Field (1)  1 MaxValue (int32)  5 MinValue (int32)  9 StartDate (double)
//       17 EndDate (double)  25 Mode (1)  26 Revers (0/1)  27 CaseSens (0/1)
//       28 StringValue (stream string)
//
// The stream carries no field-code version: the reader is told the version of the file that
// held it and renumbers older codes (below version 8 codes above 30 gain 9; then below
// version 9 codes above 40 gain 7). Loading appends to the filters already there and drops a
// loaded filter whose name is empty or taken.
//
// Thread rules: main thread; a worker evaluates a private copy of a filter (TKXFilter::Assign).

#include "browse/KXFilters.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

constexpr int32_t KXCurrentStreamVersion = 12;

class TFilterList
{
public:
    using TNotifyEvent = std::function<void(TFilterList* sender)>;
    using TFilterListDeleteEvent = std::function<void(TFilterList* sender, TKXFilter* filter)>;

    TFilterList() = default;
    ~TFilterList();
    TFilterList(const TFilterList&) = delete;
    TFilterList& operator=(const TFilterList&) = delete;

    int Count() const { return int(FItem.size()); }
    TKXFilter* GetFilter(int index) const; // nil outside 0..Count-1
    // Frees the filter at index and takes value in its place (refreshed); OnChange.
    void SetFilter(int index, std::unique_ptr<TKXFilter> value);

    TKXFilter* Add(const QString& name); // no name check; OnChange
    void Assign(const TFilterList& source);
    void Clear();
    void Del(int index); // OnDelete first, then the filter is freed; OnChange
    void Exchange(int index1, int index2);
    TKXFilter* Filter(const QString& filterName) const;
    // The first filter whose name equals name ignoring the case of A to Z only; -1 when absent.
    int IndexOf(const QString& name) const;
    int IndexOf(const TKXFilter* filter) const;
    bool IsValidName(const QString& name) const;
    // Refreshes every filter; raises the first error after all were refreshed.
    void Refresh();

    bool SaveToStream(QIODevice& stream) const;
    bool SaveToFile(const QString& fileName) const; // raises when the file cannot be created
    bool LoadFromStream(QIODevice& stream, int32_t streamVer);
    bool LoadFromFile(const QString& fileName, int32_t streamVersion);

    TNotifyEvent OnChange;
    TFilterListDeleteEvent OnDelete;

private:
    void Changed();
    void RefreshQuietly(); // refreshes all, swallowing errors
    bool ReadFilter(QIODevice& stream, int32_t streamVer, bool& countShort);

    std::vector<std::unique_ptr<TKXFilter>> FItem;
};

// A code of a stream stored at streamVer in the numbering of the current version.
uint8_t RenumberFilterField(uint8_t code, int32_t streamVer);

// The built-in default filters (the resource "FILTERS"), appended to list.
bool LoadDefaultFilters(TFilterList& list);
