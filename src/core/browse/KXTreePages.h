#pragma once
// The tree pages of one catalogue document. A page says how the catalogue tree groups the
// items: a filter (by name, in the document's filter list), levels that group by a field, a
// tree code (77 and above) or a level template (ID -1 - index in FormatStrList), statistics
// columns, an icon and view flags, which the tree interprets. Pages 0 to 2 are built in,
// always first and never stored; user pages follow. VisibleList holds the indexes of the pages
// shown as tabs, in tab order; an index that names no page is kept as it stands.
//
// Change reasons, through OnChange (the document passes them on as catalogue notifications):
//   20 a page is about to be deleted (the page)   21 a level went with its template (the page)
//   22 a page was added (the new page)             23 shown (the page)   24 hidden (the page)
//   25 assigned (nil) or loaded, also after a failed load (the list)     26 destroying (nil)
// A new page gets a tag above every tag held and at least 4, so tags stay unique.
//
// The tree-pages stream (little-endian; strings are stream strings):
//   signature  26 bytes      "Korvex tree pages bin data", no length
//   N          int32         user pages (Count - 3), then N page records, pages 3, 4, ...
//   V          int32         visible pages, then V int32 page indexes in tab order
//   templates  string        FormatStrs of the level templates (each followed by U+2022)
// Page record: Name, FilterName, Description (strings); C int32 and C column bytes; ImageIndex
// int32; PageViewFlag uint32; L int32 and L level records of 24 bytes:
//   0 Field int32 | 4 OtherGroupCount int32 | 8 ShowSingleItem | 9 CaseSens | 10 SortedField
//   | 11 pad (0) | 12 SortDirection int32 | 16 ImageIndex int32 | 20 ViewFlags uint32
// Older streams, by the version of the file that holds them (12 now, also for the built-in
// "TREELIST" and tree-pages files):
//   <= 7   each page's column block is C x 24 bytes, the columns its first C bytes
//   <  8   level Field and SortedField above 30 gain 9; then, < 9, those above 40 gain 7
//   <= 10  visible indexes above 1 gain 1 (built-in page 2 came with version 11)
// Loaders and savers catch everything and answer false; a page that fails to read is dropped
// and reading goes on; a stream with a wrong signature leaves the built-in pages alone.
//
// Thread rules: main thread only.

#include "items/KXFields.h"
#include "templates/KXTemplateList.h"
#include "util/KXBaseList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

// The statistics shown in a page's columns (and gathered by the grouping collector).
enum TKXDBStatisticProp : uint8_t { siCount, siSize, siDuration, siBitRate, siSamleRate };

constexpr int32_t KXTreePagesStreamVersion = 12;

struct TKXTreeLevelPropertys
{
    int32_t Field = fkxNull;
    int32_t OtherGroupCount = 0;   // groups of at most this many items go to the other group
    bool ShowSingleItem = true;
    bool CaseSens = true;
    TFields SortedField = fkxNull; // fkxNull: the groups are not sorted by a field
    int32_t SortDirection = 1;     // 1 ascending, -1 descending
    int32_t ImageIndex = -1;       // -1: the field's icon
    uint32_t ViewFlags = 0;
    bool operator==(const TKXTreeLevelPropertys&) const = default;
};
using TKXTreeLevels = std::vector<TKXTreeLevelPropertys>;
using TKXTreePageColums = std::vector<TKXDBStatisticProp>;

TKXTreeLevelPropertys MakeTreeLevel(int32_t field, int32_t otherGroupCount, bool showSingleItem, bool caseSens,
    TFields sortedField, int32_t sortDirection, int32_t imageIndex, uint32_t viewFlags);
void AddTreeLevel(TKXTreeLevels& levels, const TKXTreeLevelPropertys& level);
void DeleteTreeLevel(TKXTreeLevels& levels, int index);

struct TKXTreePagePropertys
{
    QString Name;
    QString Description;
    QString FilterName; // empty: no filter
    int32_t Tag = 0;    // the page's identity
    int32_t ImageIndex = -1;
    TKXTreeLevels Levels;
    TKXTreePageColums Columns;
    uint32_t PageViewFlag = 0;
    bool operator==(const TKXTreePagePropertys&) const = default;
};
using PKXTreePagePropertys = TKXTreePagePropertys*;

class TKXTreePagesList
{
public:
    using TOnKXTreePagesListChange = std::function<void(TKXTreePagesList* sender, uint32_t reason, void* data)>;

    TKXTreePagesList();
    virtual ~TKXTreePagesList();
    TKXTreePagesList(const TKXTreePagesList&) = delete;
    TKXTreePagesList& operator=(const TKXTreePagesList&) = delete;

    int Count() const { return int(FItems.size()); }
    // Raises EKXError "Index %i out of Bounds" outside the list.
    PKXTreePagePropertys GetItem(int index) const;
    // The page takes every field of value, its tag too.
    void SetItem(int index, const TKXTreePagePropertys& value);

    // Appends a copy with a new tag; its index.
    int Add(const TKXTreePagePropertys& page);
    // Raises EKXError outside the list; the visible list loses the index and closes up.
    void Delete(int index);
    // Removes every page, the built-in ones too, and empties the visible list.
    void Clear();
    // A copy of source's pages with their tags, its level templates and its visible list.
    void Assign(const TKXTreePagesList& source);

    void AddToVisible(int index);
    void RemoveFromVisible(int index);
    bool IsVisiblePage(const TKXTreePagePropertys* page) const;
    // The page at tab position index; null when the position or its stored index names none.
    PKXTreePagePropertys GetVisiblePage(int index) const;
    int VisibleCount() const { return int(FVisibleList.size()); }
    const TBaseList& VisibleList() const { return FVisibleList; }
    void SetVisibleList(const TBaseList& list) { FVisibleList = list; }

    int IndexOfTag(int32_t tag) const;

    TDSFormatStrList& FormatStrList() { return FKXFormatStrList; }
    const TDSFormatStrList& FormatStrList() const { return FKXFormatStrList; }

    bool SaveToStream(QIODevice& stream) const;
    bool SaveToFile(const QString& fileName) const;
    bool LoadFromStream(QIODevice& stream, int32_t streamVer);
    bool LoadFromFile(const QString& fileName);

    TOnKXTreePagesListChange OnChange;

protected:
    virtual void DoChange(uint32_t reason, void* data);

private:
    void MakeBuiltInPages();
    void TemplateDeleted(int deletedID);
    int32_t NewTag() const;

    std::vector<std::unique_ptr<TKXTreePagePropertys>> FItems;
    TDSFormatStrList FKXFormatStrList;
    TBaseList FVisibleList;
};

// The name the catalogue document knows the list by.
using TDSTreePagesList = TKXTreePagesList;

// Reads the built-in default pages ("TREELIST") into list; false when they do not read.
bool LoadDefaultTreePages(TKXTreePagesList& list);

// The icon of a field code, tree code (77 and above) or template (below zero) in the tree
// image list of the main data module; -1 for none.
int FieldImageIndex(int field);
