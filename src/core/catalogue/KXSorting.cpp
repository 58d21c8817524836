// Sorting lists of IDs by a field with its chain of further keys, and by a template.
//
// Every sort makes each item's key once (its field value or rendered template, texts as bytes
// in the comparison's order) and runs the catalogue's quicksort over the keys: the order is
// the one that comparing the items themselves gives, ties included, at a fraction of the cost.
#include "catalogue/KXDataBase.h"
#include "catalogue/KXDataBaseTemplates.h"
#include "util/KXTaskGroup.h"

#include <functional>
#include <optional>
#include <thread>

namespace {

using TEntryMaker = std::function<void(TDBFieldID, TSortEntry&, std::vector<uint8_t>&)>;

// The keys of list[lo..hi], with the arenas that hold their text bytes. Long ranges are keyed
// on several threads: each reads the items and fills its own part and arena. The first error
// a part raises is raised again here.
struct TSortKeys
{
    std::vector<TSortEntry> Entries;
    std::vector<std::vector<uint8_t>> Arenas;
};

// Set on a thread that sorts one of several runs side by side: its keys are made on it alone,
// so the threads of a sort stay within the machine rule.
thread_local bool SortsRunsSideBySide = false;

constexpr size_t KeysPerThread = 50000;

// Items of a list lie all over memory: a pass in list order keeps several of them on the way.
constexpr size_t RecordsAhead = 16;
constexpr size_t StringsAhead = 8;

void PrefetchAhead(const TDBFieldIDList& list, size_t i, size_t end)
{
    if (i + RecordsAhead < end)
        list[i + RecordsAhead]->PrefetchRecord();
    if (i + StringsAhead < end)
        list[i + StringsAhead]->PrefetchStrings();
}

TSortKeys MakeKeys(const TDBFieldIDList& list, int lo, int hi, const TEntryMaker& make)
{
    const size_t count = size_t(hi - lo + 1);
    constexpr size_t PerThread = KeysPerThread;
    const size_t processors = SortsRunsSideBySide ? 1 : size_t(TKXTaskGroup::MachineHelpers()) + 1;
    const size_t threads = std::min(processors, (count + PerThread - 1) / PerThread);
    TSortKeys keys;
    keys.Entries.resize(count);
    keys.Arenas.resize(threads);
    const size_t part = (count + threads - 1) / threads;
    const auto fill = [&](size_t t) {
        std::vector<uint8_t>& arena = keys.Arenas[t];
        const size_t first = t * part, last = std::min(count, first + part);
        for (size_t i = first; i < last; ++i) {
            PrefetchAhead(list, size_t(lo) + i, size_t(lo) + last);
            make(list[size_t(lo) + i], keys.Entries[i], arena);
        }
        for (size_t i = first; i < last; ++i)
            keys.Entries[i].Key = arena.data() + keys.Entries[i].KeyOffset;
    };
    if (threads <= 1) {
        fill(0);
        return keys;
    }
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            try {
                fill(t);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    return keys;
}

// The quicksort of the keys, with the parts its partitions leave sorted side by side once they
// are large: each part is sorted as the one-thread quicksort sorts it, so the order is the same.
template <class TCompare>
void SortEntries(std::vector<TSortEntry>& entries, int direction, const bool& abortFlag, const TCompare& compare)
{
    const int last = int(entries.size()) - 1;
    const int helpers = SortsRunsSideBySide ? 0 : TKXTaskGroup::MachineHelpers();
    if (helpers == 0 || entries.size() < 2 * KeysPerThread) {
        QuickSortRange(entries, 0, last, direction, abortFlag, compare);
        return;
    }
    TKXTaskGroup group(helpers);
    std::function<void(int, int)> sort = [&](int lo, int hi) {
        while (hi - lo >= int(KeysPerThread) && !abortFlag) {
            int i = 0, j = 0;
            PartitionRange(entries, lo, hi, direction, compare, i, j);
            if (lo < j)
                group.Run([&sort, lo, j] { sort(lo, j); });
            lo = i;
        }
        QuickSortRange(entries, lo, hi, direction, abortFlag, compare);
    };
    sort(0, last);
    group.Wait();
}

// Sorts list[lo..hi] by prepared keys with the quicksort of SortIDList. A range keeps its
// pivots when it moves to position 0, so the order is the one sorting the range in place gives.
template <class TCompare>
void SortRangeByKeys(TDBFieldIDList& list, int lo, int hi, const TEntryMaker& make, const TCompare& compare,
                     int direction, const bool& abortFlag)
{
    if (hi <= lo || abortFlag)
        return;
    TSortKeys keys = MakeKeys(list, lo, hi, make);
    SortEntries(keys.Entries, direction, abortFlag, compare);
    for (size_t i = 0; i < keys.Entries.size(); ++i)
        list[size_t(lo) + i] = keys.Entries[i].ID;
}

void SortRangeByField(const TKXDataBase& db, TDBFieldIDList& list, int lo, int hi, TFields field, int direction,
                      const bool& abortFlag)
{
    const TFieldKeyOrder order(db, field, true, true);
    SortRangeByKeys(
        list, lo, hi,
        [&](TDBFieldID id, TSortEntry& entry, std::vector<uint8_t>& arena) { order.MakeSortEntry(id, entry, arena); },
        [&](const TSortEntry& a, const TSortEntry& b) { return order.CompareEntries(a, b); }, direction, abortFlag);
}

// The key that orders runs of equal items of a list sorted by field.
std::optional<TFields> NextSortKey(TFields field)
{
    switch (field) {
    case fkxArtist: return fkxDate;
    case fkxAlbumArtist: case fkxGenre: case fkxAlbumType: case fkxFolder: return fkxArtist;
    case fkxAlbum: case fkxFullAlbumName: return fkxTrack;
    case fkxTrack: return fkxTitle;
    case fkxDate: return fkxAlbum;
    default: return std::nullopt;
    }
}

// For each i of list[lo..hi-1], whether the item equals the one after it. Reading the items in
// sorted order jumps all over memory, so a long range is checked in parts on several threads.
std::vector<uint8_t> EqualNeighbours(const TDBFieldIDList& list, int lo, int hi, const TFieldEqFunction& equal)
{
    const size_t count = size_t(hi - lo);
    std::vector<uint8_t> result(count);
    const auto check = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            PrefetchAhead(list, size_t(lo) + i + 1, size_t(lo) + last + 1);
            result[i] = equal(list[size_t(lo) + i], list[size_t(lo) + i + 1]);
        }
    };
    const size_t threads = SortsRunsSideBySide
                               ? 1
                               : std::min(size_t(TKXTaskGroup::MachineHelpers()) + 1, count / KeysPerThread + 1);
    if (threads <= 1) {
        check(0, count);
        return result;
    }
    const size_t part = (count + threads - 1) / threads;
    TKXTaskGroup group(int(threads) - 1);
    for (size_t t = 1; t < threads; ++t)
        group.Run([&, t] { check(std::min(count, t * part), std::min(count, (t + 1) * part)); });
    check(0, std::min(count, part));
    group.Wait();
    return result;
}

// Runs of equal neighbours (by the case-sensitive equality of field) are sorted by the next
// key, and so on down the chain.
void PostSortRange(const TKXDataBase& db, TDBFieldIDList& list, int lo, int hi, TFields field,
                   const bool& abortFlag, int direction)
{
    if (abortFlag)
        return;
    const std::optional<TFields> next = NextSortKey(field);
    if (!next)
        return;
    const TFieldEqFunction equal = db.GetEqFnc(field, true);
    const auto sortRun = [&](int first, int last) {
        SortRangeByField(db, list, first, last, *next, direction, abortFlag);
        PostSortRange(db, list, first, last, *next, abortFlag, direction);
    };
    const std::vector<uint8_t> equalToNext = EqualNeighbours(list, lo, hi, equal);
    std::vector<std::pair<int, int>> runs;
    size_t inRuns = 0;
    int run = 0; // equal neighbours so far in the current run
    for (int i = lo; i < hi; ++i) {
        if (equalToNext[size_t(i - lo)]) {
            ++run;
            continue;
        }
        if (run > 0) {
            runs.emplace_back(i - run, i);
            inRuns += size_t(run) + 1;
        }
        run = 0;
    }
    if (run > 0) {
        runs.emplace_back(hi - run, hi);
        inRuns += size_t(run) + 1;
    }
    // Runs are disjoint parts of the list: many long ones (a field of few values, as the
    // track) are sorted side by side, each on one thread, with the same result.
    const int helpers = TKXTaskGroup::MachineHelpers();
    if (SortsRunsSideBySide || helpers == 0 || runs.size() < 2 || inRuns < KeysPerThread) {
        for (const auto& [first, last] : runs)
            sortRun(first, last);
        return;
    }
    // A task takes neighbouring runs of at least a few thousand items together.
    constexpr size_t ItemsPerTask = 8192;
    TKXTaskGroup group(helpers);
    size_t begin = 0, items = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        items += size_t(runs[r].second - runs[r].first) + 1;
        if (items < ItemsPerTask && r + 1 < runs.size())
            continue;
        group.Run([&sortRun, &runs, begin, end = r + 1] {
            SortsRunsSideBySide = true;
            try {
                for (size_t i = begin; i < end; ++i)
                    sortRun(runs[i].first, runs[i].second);
            } catch (...) {
                SortsRunsSideBySide = false;
                throw;
            }
            SortsRunsSideBySide = false;
        });
        begin = r + 1;
        items = 0;
    }
    group.Wait();
}

} // namespace

void TKXDataBase::ComplexSortIDList(TDBFieldIDList& list, TFields fieldToSort, const bool& abortFlag, int direction)
{
    if (list.size() < 2)
        return;
    SortRangeByField(*this, list, 0, int(list.size()) - 1, fieldToSort, direction, abortFlag);
    // The post-sort runs to its end whatever the caller's flag says.
    PostSortIDList(list, fieldToSort, direction);
}

void TKXDataBase::ComplexSortIDList(TDBFieldIDList& list, TFields fieldToSort, int direction)
{
    const bool never = false;
    ComplexSortIDList(list, fieldToSort, never, direction);
}

void TKXDataBase::PostSortIDList(TDBFieldIDList& list, TFields sortedField, const bool& abortFlag, int direction)
{
    PostSortRange(*this, list, 0, int(list.size()) - 1, StripFieldFlag(sortedField), abortFlag, direction);
}

void TKXDataBase::PostSortIDList(TDBFieldIDList& list, TFields sortedField, int direction)
{
    const bool never = false;
    PostSortIDList(list, sortedField, never, direction);
}

void TKXDataBase::SortIDListByFmt(TDBFieldIDList& list, const QString& fmt, const bool& abortFlag, int direction)
{
    const TKXTemplate templ(fmt);
    const TKXDataBaseFields fields(*this);
    SortRangeByKeys(
        list, 0, int(list.size()) - 1,
        [&](TDBFieldID id, TSortEntry& entry, std::vector<uint8_t>& arena) {
            entry.ID = id;
            MakeTextEntry(templ.Render(fields, id), tcLocale, entry, arena);
        },
        CompareTextEntries, direction, abortFlag);
}

void TKXDataBase::SortIDListByFmt(TDBFieldIDList& list, const QString& fmt, int direction)
{
    const bool never = false;
    SortIDListByFmt(list, fmt, never, direction);
}
