/*
 * Sorts items into groups of equal field value, formatted text or folder, then orders the groups
 * by title. During a run the groups stay sorted by the grouping comparison, so a new item finds
 * its group by binary search, with lookups by dictionary entry and by text in front to avoid most
 * of that work. Small groups, or files above the wanted folder level, end up in one extra group.
 * After the final sort the search order is gone, so further items need a new run.
 */
#include "browse/KXDBItemsCollecror.h"

#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "util/BroxPathUtils.h"
#include "util/KXError.h"
#include "util/LogFile.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <numeric>

namespace {

// The dictionary that holds the values of a field, if one does.
std::optional<TKXDictionaryKind> DictionaryOfField(TFields field)
{
    static constexpr std::pair<TFields, TKXDictionaryKind> kListed[] = {
        {fkxArtist, dkArtists}, {fkxGenre, dkGenres}, {fkxFullAlbumName, dkFullAlbumNames},
        {fkxAlbumArtist, dkAlbumArtists}, {fkxAlbum, dkAlbums}, {fkxLang, dkLangs}, {fkxDate, dkDates},
        {fkxTempo, dkTempes}, {fkxMod, dkMods}, {fkxFileChanelMode, dkFileChanelModes},
        {fkxEncoder, dkEncoders}, {fkxPublisher, dkPublishers}, {fkxComposer, dkComposers}};
    for (const auto& [listed, kind] : kListed)
        if (listed == field)
            return kind;
    // Fields without a dictionary skip the lookup by entry and start with the text or the search.
    return std::nullopt;
}

} // namespace

TKXDBItemsCollecror::TKXDBItemsCollecror(TKXDataBase& parentDataBase) : FParentDB(parentDataBase) {}

void TKXDBItemsCollecror::Clear()
{
    FItems.clear();
    FOther = TCollectorItem{};
    FFullItem.clear();
    FMaxGroupIdx = 0;
}

// The index just past the last group gives the pooled one, so a loop up to and including Count()
// covers everything; with no groups that is index 0. The pointers hold until the next run or
// Clear.
PCollectorItem TKXDBItemsCollecror::GetItem(int32_t index)
{
    if (index == Count())
        return &FOther;
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

// An exception from the handler is logged and dropped, so a failing display cannot break off the
// grouping.
void TKXDBItemsCollecror::ReportProgress(int32_t max, int32_t current)
{
    if (!OnProgress)
        return;
    try {
        OnProgress(max, current);
    } catch (...) {
        LogTrace(QStringLiteral("TKXDBItemsCollecror.ReportProgress: исключение в обработчике хода работы пропущено"));
    }
}

void TKXDBItemsCollecror::Start(TKind kind)
{
    Clear();
    FKind = kind;
    ItemIndex = 0;
    FStrValueCash.clear();
    // The text cache is keyed by item alone; without this reset the first item of a new run could
    // return its text from the previous field or template.
    FLastUsedID = nullptr;
    // Both tables hold plain pointers to groups that Clear has just destroyed, so they must be
    // emptied before any item is added.
    FKnownTexts.clear();
    FKnownEntries.clear();
    FListedKind.reset();
}

void TKXDBItemsCollecror::Execute(const TDBFieldIDList& items, TFields field, int32_t otherGroupCount, bool caseSens)
{
    Start(gkField);
    FField = field;
    FCaseSens = caseSens;
    FOtherGroupCount = otherGroupCount;
    // Equal texts of a value that is not text may still differ (rounded dates and durations).
    FByKnownText = field >= fkxTempo || FieldDataType(field) == fdtString;
    FListedKind = DictionaryOfField(field);
    // Only fields below fkxTempo get these functions; wherever ByFieldCompare is false, groups are
    // compared by title instead.
    if (field < fkxTempo) {
        FieldCompareFunction = FParentDB.GetCompareFnc(field, !caseSens, caseSens);
        FieldEqFunction = FParentDB.GetEqFnc(field, caseSens);
    }
    // An empty list leaves the cleared state, without even the closing progress report.
    if (!items.empty())
        Collect(items);
}

void TKXDBItemsCollecror::Execute(const TDBFieldIDList& items, const QString& fmtString, int32_t otherGroupCount,
                                  bool caseSens)
{
    Start(gkTemplate);
    FByKnownText = true;
    FField = fkxNull;
    FmtStr = fmtString;
    FCaseSens = caseSens;
    FOtherGroupCount = otherGroupCount;
    if (!items.empty())
        Collect(items);
}

void TKXDBItemsCollecror::Execute(const TDBFieldIDList& items, int32_t dirLevel, int32_t dirLevelLen)
{
    Start(gkFolder);
    FByKnownText = true;
    FField = fkxNull;
    FCaseSens = false;
    // Nothing is pooled by size in a folder run; the extra group takes the files that lie above
    // the level.
    FOtherGroupCount = 0;
    FDirLevel = dirLevel;
    FDirLevelLen = dirLevelLen;
    if (!items.empty())
        CollectByFolder(items);
}

// One item's text is needed several times on its way to a group, so the last one is kept. The
// reference is to that cache and changes with the next item.
const QString& TKXDBItemsCollecror::ExtractString(TDBFieldID id)
{
    if (id == FLastUsedID)
        return FStrValueCash;
    switch (FKind) {
    case gkField: FStrValueCash = FParentDB.FieldAsString(FField, id, true); break;
    case gkTemplate: FStrValueCash = FParentDB.Format(FmtStr, id); break;
    case gkFolder: {
        // Starts from the same length for every item, so one path's result does not carry over to
        // the next.
        int32_t pos = FDirLevelLen;
        FStrValueCash = PathPart(FParentDB.FilePath(id), FDirLevel, pos);
        FLastDirLevelLenResult = pos;
        break;
    }
    }
    // Set only after the text was made: if making it raises, the cache still matches the earlier
    // item.
    FLastUsedID = id;
    return FStrValueCash;
}

void TKXDBItemsCollecror::RefreshFilter()
{
    if (FFilter == nullptr)
        return;
    try {
        FFilter->Refresh(); // a broken expression only makes its own frame match nothing
    } catch (const EKXError&) {
    }
}

// A filter decides alone, without the visibility test. Otherwise allVisible, worked out once per
// run, spares the query for each item.
bool TKXDBItemsCollecror::Passes(TDBFieldID id, bool allVisible) const
{
    if (FFilter != nullptr)
        return FFilter->Calculate(FParentDB, id);
    return allVisible || FParentDB.ItemVisible(id);
}

bool TKXDBItemsCollecror::SameGroup(const TCollectorItem& group, TDBFieldID id)
{
    // Relies on a group never being empty: its first item stands for the whole group.
    if (ByFieldCompare())
        return FieldEqFunction(group.Data.front(), id);
    const QString& text = ExtractString(id);
    if (text.size() != group.Title.size())
        return false;
    return FCaseSens ? text == group.Title : UpperCasedEqual(text, group.Title);
}

// Negative when the group sorts before the item, which sends the search to the upper half.
int TKXDBItemsCollecror::CompareWithGroup(const TCollectorItem& group, TDBFieldID id)
{
    if (ByFieldCompare())
        return FieldCompareFunction(group.Data.front(), id);
    return CompareTexts(group.Title, ExtractString(id), FCaseSens ? tcOrdinal : tcLocaleWOCase);
}

// Tries the last group used by the search first, as neighbouring items often belong together.
// Otherwise it needs the groups sorted by CompareWithGroup and returns where a missing one
// belongs. With groups A, C, E and item D: C is smaller, so low becomes 2; E is larger, so high
// becomes 1; the result 2 lies between C and E.
int32_t TKXDBItemsCollecror::FindGroup(TDBFieldID id, bool& found)
{
    found = true;
    if (ItemIndex < Count() && SameGroup(*FItems[size_t(ItemIndex)], id))
        return ItemIndex;
    int32_t low = 0;
    int32_t high = Count() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int cmp = CompareWithGroup(*FItems[size_t(middle)], id);
        if (cmp == 0)
            return middle;
        if (cmp < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    found = false;
    return low;
}

void TKXDBItemsCollecror::AddToGroups(TDBFieldID id)
{
    // Items holding the same dictionary entry share a group, found without making its text.
    int32_t entry = 0;
    if (FListedKind) {
        entry = ListedID(id->BinData, *FListedKind);
        // An unknown entry gives null and falls through to the text.
        if (TCollectorItem* known = FKnownEntries.value(entry)) {
            known->Data.push_back(id);
            ++known->ItemMaxIdx;
            return;
        }
    }
    TCollectorItem* group = AddByText(id);
    // Several entries may lead to one group, such as "Rock" and "ROCK" without case. The pointer
    // stays good while the vector grows, since only the owning pointers move, not the groups.
    if (FListedKind)
        FKnownEntries.insert(entry, group);
}

TCollectorItem* TKXDBItemsCollecror::AddByText(TDBFieldID id)
{
    // Items with the same text always share a group: after the first of them, the others
    // need no comparison at all.
    if (FByKnownText) {
        // Here and in the entry lookup ItemMaxIdx is raised with each item: it is the number of
        // items, not the last index.
        if (TCollectorItem* known = FKnownTexts.value(ExtractString(id))) {
            known->Data.push_back(id);
            ++known->ItemMaxIdx;
            return known;
        }
    }
    bool found = false;
    const int32_t index = FindGroup(id, found);
    // A group found under a text not seen before, for instance in another case, is remembered for
    // that text too.
    if (found) {
        if (FByKnownText)
            FKnownTexts.insert(ExtractString(id), FItems[size_t(index)].get());
        TCollectorItem& group = *FItems[size_t(index)];
        group.Data.push_back(id);
        ++group.ItemMaxIdx;
    } else {
        auto group = std::make_unique<TCollectorItem>();
        // The first item's spelling becomes the title; later variants do not alter it.
        group->Title = ExtractString(id);
        group->levelLen = FKind == gkFolder ? FLastDirLevelLenResult : 0;
        // New groups start at the average group size so far.
        group->Data.reserve(ItemInitalMemAlloc);
        group->Data.push_back(id);
        group->ItemMaxIdx = 1;
        // Must come before the insertion below, which moves the pointer away and leaves group
        // null. Inserting at index keeps the order that the search depends on.
        if (FByKnownText)
            FKnownTexts.insert(group->Title, group.get());
        FItems.insert(FItems.begin() + index, std::move(group));
    }
    ItemIndex = index;
    return FItems[size_t(index)].get();
}

void TKXDBItemsCollecror::Collect(const TDBFieldIDList& items)
{
    // A first size only: 100000 items often share few texts, and the table still grows beyond 4096
    // if needed.
    FKnownTexts.reserve(qsizetype(std::min<size_t>(items.size(), 4096)));
    const bool allVisible = FParentDB.ShowHiden() && FParentDB.ShowCensured();
    RefreshFilter();
    FFullItem.reserve(items.size());
    const int32_t max = int32_t(items.size()) - 1;
    for (size_t i = 0; i < items.size(); ++i) {
        const TDBFieldID id = items[i];
        if (!Passes(id, allVisible))
            continue;
        if (!FItems.empty()) {
            ReportProgress(max, int32_t(i));
            // Read after each report, so a handler can stop the run. The current item is left out,
            // while the groups made so far are still pooled and sorted.
            if (FAbort)
                break;
        }
        AddToGroups(id);
        FFullItem.push_back(id);
        // The list has a group by now, so the division is defined. At i = 99 with 10 groups the
        // next new group reserves 9 places; skipped items count in i as well.
        ItemInitalMemAlloc = std::max<size_t>(1, i / FItems.size());
    }
    // Pooling comes before sorting, so the largest group is chosen among those that remain.
    PoolSmallGroups();
    Finish(true);
}

// Unlike Collect it leaves FFullItem empty and seeks no largest group.
void TKXDBItemsCollecror::CollectByFolder(const TDBFieldIDList& items)
{
    const bool allVisible = FParentDB.ShowHiden() && FParentDB.ShowCensured();
    RefreshFilter();
    const int32_t max = int32_t(items.size()) - 1;
    for (size_t i = 0; i < items.size(); ++i) {
        const TDBFieldID id = items[i];
        if (!Passes(id, allVisible))
            continue;
        if (i > 0) {
            ReportProgress(max, int32_t(i));
            if (FAbort)
                break;
        }
        // A folder at the level is followed by a backslash; a file name is no folder.
        if (!FindPathDelimiter(FParentDB.FilePath(id), FDirLevel + 1, -1, -1)) {
            FOther.Data.push_back(id);
            ++FOther.ItemMaxIdx;
            continue;
        }
        AddToGroups(id);
        ItemInitalMemAlloc = std::max<size_t>(1, i / FItems.size());
    }
    Finish(false);
}

// With a limit of 3, a group of 3 is pooled and one of 4 stays; zero or less turns pooling off.
// The pooled groups are destroyed, so the lookup tables must not be read again in this run.
void TKXDBItemsCollecror::PoolSmallGroups()
{
    if (FOtherGroupCount <= 0)
        return;
    std::erase_if(FItems, [&](const std::unique_ptr<TCollectorItem>& group) {
        if (group->ItemMaxIdx > FOtherGroupCount)
            return false;
        FOther.Data.insert(FOther.Data.end(), group->Data.begin(), group->Data.end());
        FOther.ItemMaxIdx += group->ItemMaxIdx;
        return true;
    });
}

void TKXDBItemsCollecror::Finish(bool withMaxGroup)
{
    // Titles in locale order with case: one collation key per group, then byte comparisons.
    std::vector<uint8_t> arena;
    std::vector<TSortEntry> keys(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i)
        MakeTextEntry(FItems[i]->Title, tcLocale, keys[i], arena);
    std::vector<uint32_t> order(FItems.size());
    std::iota(order.begin(), order.end(), 0);
    // Set only when all keys exist: the arena may move while it grows, so until then just the
    // offsets are reliable.
    for (TSortEntry& key : keys)
        key.Key = arena.data() + key.KeyOffset;
    // Sorts indices rather than groups, and stably, so equal titles keep the order they were
    // collected in.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return CompareTextEntries(keys[a], keys[b]) < 0; });
    std::vector<std::unique_ptr<TCollectorItem>> sorted(FItems.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = std::move(FItems[order[i]]);
    FItems = std::move(sorted);

    FMaxGroupIdx = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        FItems[size_t(i)]->Data.shrink_to_fit();
        // Strictly greater, so the first of equals wins: counts 5, 9, 9 give index 1.
        if (withMaxGroup && FItems[size_t(i)]->ItemMaxIdx > FItems[size_t(FMaxGroupIdx)]->ItemMaxIdx)
            FMaxGroupIdx = i;
    }
    FOther.Data.shrink_to_fit();
    ReportProgress(0, 0);
}

// Orders groups by the field of their first items, which need not be the field they were grouped
// by. A failure is logged, not raised.
void TKXDBItemsCollecror::SortBy(TFields field, int32_t direction)
{
    if (Count() < 2)
        return;
    try {
        const TFieldCompareFunction compare = FParentDB.GetCompareFnc(field, true, true);
        CustomSort([&](const TCollectorItem& a, const TCollectorItem& b) {
            return compare(a.Data.front(), b.Data.front());
        }, direction);
    } catch (...) {
        LogTrace(QStringLiteral("TKXDBItemsCollecror.SortBy: исключение при сортировке собранных элементов пропущено"));
    }
}

void TKXDBItemsCollecror::CustomSort(const TCollectorItemCompareFnc& cmpProc, int32_t direction)
{
    if (Count() < 2)
        return;
    // Sorted aside, so that a comparison that raises leaves the groups as they were.
    std::vector<TCollectorItem*> order;
    for (const auto& group : FItems)
        order.push_back(group.get());
    try {
        std::stable_sort(order.begin(), order.end(), [&](const TCollectorItem* a, const TCollectorItem* b) {
            // A direction of 1 keeps the comparison's order and -1 reverses it; ties stay in place
            // either way.
            return cmpProc(*a, *b) * direction < 0;
        });
    } catch (...) {
        return;
    }
    // Ownership is given up everywhere before it is handed out again. For the order B, A,
    // resetting the first slot to B while it still owned A would destroy A.
    for (auto& group : FItems)
        group.release();
    for (size_t i = 0; i < order.size(); ++i)
        FItems[i].reset(order[i]);
}

// Puts the larger group first with direction 1: counts 4 and 9 give 5, so the group of 9 precedes.
int TKXDBItemsCollecror::CompareByCount(const TCollectorItem& item1, const TCollectorItem& item2)
{
    return item2.ItemMaxIdx - item1.ItemMaxIdx;
}
