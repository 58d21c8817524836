#pragma once
// TKXDBItemsCollecror: turns a list of catalogue items into groups, sorted by their titles:
// by the value of one field, by the text a template renders, or by one folder level of the
// items' paths. Field and template groups of at most OtherGroupCount items are pooled in the
// "other" group, reachable as GetItem(Count()). Items that the catalogue currently hides
// (hidden or censored items while those are not shown) take no part; with a Filter set,
// only the items that pass it do.
//
// Grouping is linear in the items with a binary search per item over the groups (which are
// kept ordered while they are collected), after one comparison with the previous item's
// group, so runs of equal neighbours cost one comparison each. Fields below fkxTempo are
// compared by the catalogue's field comparison; other fields, templates and folders by text.
//
// A collector keeps its last result until the next Execute or Clear. AbortAction (from a
// progress handler) stops the run at its next item and every later run at once: make a new
// collector per grouping. Exceptions of the progress handler and of sort comparisons are
// swallowed.
//
// Thread rules: runs on the thread that calls it; reads the catalogue without locking, so a
// worker holds the catalogue's read lock around Execute.

#include "catalogue/KXFieldCompare.h"
#include "items/KXFields.h"
#include "items/KXIDLists.h"
#include "items/KXItemRecord.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TKXDataBase;
class TKXFilter;

struct TCollectorItem
{
    QString Title; // the text of the group's first item
    TDBFieldIDList Data;
    int32_t ItemMaxIdx = 0; // the number of items
    int32_t levelLen = 0;   // folder grouping: where this folder level ends in the path
};
using PCollectorItem = TCollectorItem*;

class TKXDBItemsCollecror
{
public:
    // (max, current), as the catalogue's prFillCollector progress.
    using TProgressEvent = std::function<void(int32_t max, int32_t current)>;
    using TCollectorItemCompareFnc = std::function<int(const TCollectorItem&, const TCollectorItem&)>;

    explicit TKXDBItemsCollecror(TKXDataBase& parentDataBase);
    virtual ~TKXDBItemsCollecror() = default;

    // By the field's single-line text; without case, groups are found by the catalogue's
    // comparison without case (locale order).
    void Execute(const TDBFieldIDList& items, TFields field, int32_t otherGroupCount, bool caseSens);
    // By the text the template renders for each item.
    void Execute(const TDBFieldIDList& items, const QString& fmtString, int32_t otherGroupCount, bool caseSens);
    // By the folder at dirLevel of each path (level 1 is the first folder below the root),
    // its search starting at position dirLevelLen (a parent group's levelLen, or 0); without
    // case and without pooling. Items with no folder at that level go to the other group.
    void Execute(const TDBFieldIDList& items, int32_t dirLevel, int32_t dirLevelLen);

    void Clear();
    void AbortAction() { FAbort = true; }
    int32_t Count() const { return int32_t(FItems.size()); }
    PCollectorItem GetItem(int32_t index); // index == Count(): the other group
    PCollectorItem Other() { return &FOther; }
    TFields Field() const { return FField; }
    int32_t MaxGroupIdx() const { return FMaxGroupIdx; } // the first largest group (field/template)
    // The items that took part, in source order (not filled by folder grouping).
    const TDBFieldIDList& FullItem() const { return FFullItem; }
    TKXFilter* Filter() const { return FFilter; }
    void SetFilter(TKXFilter* filter) { FFilter = filter; } // not owned

    // Direction 1 ascending, -1 descending, by the field's comparison (locale, with case)
    // of each group's first item.
    void SortBy(TFields field, int32_t direction);
    void CustomSort(const TCollectorItemCompareFnc& cmpProc, int32_t direction);
    // Larger groups first with direction 1.
    static int CompareByCount(const TCollectorItem& item1, const TCollectorItem& item2);

    TProgressEvent OnProgress;

protected:
    virtual void ReportProgress(int32_t max, int32_t current);

private:
    enum TKind : uint8_t { gkField, gkTemplate, gkFolder };

    void Start(TKind kind);
    void RefreshFilter();
    bool Passes(TDBFieldID id, bool allVisible) const;
    const QString& ExtractString(TDBFieldID id);
    bool ByFieldCompare() const { return FKind == gkField && FField < fkxTempo; }
    bool SameGroup(const TCollectorItem& group, TDBFieldID id);
    int CompareWithGroup(const TCollectorItem& group, TDBFieldID id);
    int32_t FindGroup(TDBFieldID id, bool& found);
    void AddToGroups(TDBFieldID id);
    TCollectorItem* AddByText(TDBFieldID id); // the group the item went to
    void Collect(const TDBFieldIDList& items);
    void CollectByFolder(const TDBFieldIDList& items);
    void PoolSmallGroups();
    void Finish(bool withMaxGroup);

    TKXDataBase& FParentDB;
    TKind FKind = gkField;
    QString FmtStr;
    int32_t ItemIndex = 0;
    size_t ItemInitalMemAlloc = 1;
    TFieldCompareFunction FieldCompareFunction;
    TFieldEqFunction FieldEqFunction;
    TKXFilter* FFilter = nullptr;
    std::vector<std::unique_ptr<TCollectorItem>> FItems;
    TFields FField = fkxNull;
    TCollectorItem FOther;
    int32_t FOtherGroupCount = 0;
    bool FCaseSens = false;
    int32_t FMaxGroupIdx = 0;
    TDBFieldIDList FFullItem;
    int32_t FDirLevel = 0;
    int32_t FDirLevelLen = 0;
    int32_t FLastDirLevelLenResult = 0;
    QString FStrValueCash;
    TDBFieldID FLastUsedID = nullptr;
    bool FAbort = false;
    bool FByKnownText = false;
    QHash<QString, TCollectorItem*> FKnownTexts; // group of each text met so far
    std::optional<TKXDictionaryKind> FListedKind;  // the grouping field's dictionary
    QHash<int32_t, TCollectorItem*> FKnownEntries; // group of each dictionary entry met so far
};
