// Sorting lists of IDs by a field with its chain of further keys, and by a template.
//
// Every sort makes each item's key once (its field value, its rendered template, prepared for
// the locale's order) and runs the catalogue's quicksort over the keys: the order is the one
// that comparing the items themselves gives, ties included, at a fraction of the cost.
#include "KXDataBase.h"
#include "KXDataBaseTemplates.h"

#include <QCollator>
#include <QLocale>

#include <optional>
#include <thread>

namespace {

struct TKeyedID
{
    TFieldSortKey Key;
    TDBFieldID ID = nullptr;
};

using TKeyMaker = std::function<void(TDBFieldID, TFieldSortKey&)>;
using TKeyCompare = std::function<int(const TFieldSortKey&, const TFieldSortKey&)>;

// The keys of list[lo..hi]. Long ranges are keyed on several threads: each reads the items
// and fills its own part of the array. The first error a part raises is raised again here.
std::vector<TKeyedID> MakeKeys(const TDBFieldIDList& list, int lo, int hi, const TKeyMaker& make)
{
    const size_t count = size_t(hi - lo + 1);
    std::vector<TKeyedID> keys(count);
    const auto fill = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            keys[i].ID = list[size_t(lo) + i];
            make(keys[i].ID, keys[i].Key);
        }
    };
    constexpr size_t PerThread = 50000;
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                            (count + PerThread - 1) / PerThread);
    if (threads <= 1) {
        fill(0, count);
        return keys;
    }
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> workers;
    const size_t part = (count + threads - 1) / threads;
    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            try {
                fill(t * part, std::min(count, (t + 1) * part));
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

const TKeyedID* Undressed(TDBFieldID dressed)
{
    return reinterpret_cast<const TKeyedID*>(dressed);
}

// Sorts list[lo..hi] by keys with the quicksort of SortIDList. The quicksort orders the key
// records dressed as IDs (it never looks into what it orders); a range keeps its pivots
// when it moves to position 0, so the order is the one sorting the range in place gives.
void SortRangeByKeys(TDBFieldIDList& list, int lo, int hi, const TKeyMaker& make, const TKeyCompare& compare,
                     int direction, const bool& abortFlag)
{
    if (hi <= lo || abortFlag)
        return;
    const std::vector<TKeyedID> keys = MakeKeys(list, lo, hi, make);
    TDBFieldIDList order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = reinterpret_cast<TDBFieldID>(const_cast<TKeyedID*>(&keys[i]));
    SortIDList(order, 0, int(order.size()) - 1, direction, abortFlag, [&](TDBFieldID a, TDBFieldID b) {
        return compare(Undressed(a)->Key, Undressed(b)->Key);
    });
    for (size_t i = 0; i < order.size(); ++i)
        list[size_t(lo) + i] = Undressed(order[i])->ID;
}

void SortRangeByField(const TKXDataBase& db, TDBFieldIDList& list, int lo, int hi, TFields field, int direction,
                      const bool& abortFlag)
{
    const TFieldKeyOrder order(db, field, true, true);
    SortRangeByKeys(
        list, lo, hi, [&](TDBFieldID id, TFieldSortKey& key) { order.MakeKey(id, key, true); },
        [&](const TFieldSortKey& a, const TFieldSortKey& b) { return order.Compare(a, b); }, direction, abortFlag);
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
    int run = 0; // equal neighbours so far in the current run
    for (int i = lo; i < hi; ++i) {
        if (equal(list[size_t(i)], list[size_t(i) + 1])) {
            ++run;
            continue;
        }
        if (run > 0)
            sortRun(i - run, i);
        run = 0;
    }
    if (run > 0)
        sortRun(hi - run, hi);
}

const QCollator& FmtCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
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
        [&](TDBFieldID id, TFieldSortKey& key) { key.Collated.emplace(FmtCollator().sortKey(templ.Render(fields, id))); },
        [](const TFieldSortKey& a, const TFieldSortKey& b) { return a.Collated->compare(*b.Collated); }, direction,
        abortFlag);
}

void TKXDataBase::SortIDListByFmt(TDBFieldIDList& list, const QString& fmt, int direction)
{
    const bool never = false;
    SortIDListByFmt(list, fmt, never, direction);
}
