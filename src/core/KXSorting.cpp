// Sorting lists of IDs by a field with its chain of further keys, and by a template.
#include "KXDataBase.h"
#include "KXDataBaseTemplates.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <optional>
#include <thread>

namespace {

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

void PostSortRange(const TKXDataBase& db, TDBFieldIDList& list, int lo, int hi, TFields field,
                   const bool& abortFlag, int direction)
{
    if (abortFlag)
        return;
    const std::optional<TFields> next = NextSortKey(field);
    if (!next)
        return;
    const TFieldCompareFunction compare = db.GetCompareFnc(*next, true, true);
    const TFieldEqFunction equal = db.GetEqFnc(field, true);
    const auto sortRun = [&](int first, int last) {
        SortIDList(list, first, last, direction, abortFlag, compare);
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

// A template sort key: the item and its rendered text, prepared for the locale's order once,
// so that sorting costs no rendering and no collation per comparison.
struct TFmtKey
{
    QCollatorSortKey Key;
    TDBFieldID ID;
};

const QCollator& FmtCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

// Renders and prepares the keys of list[first..last) on the calling thread.
void MakeFmtKeys(const TKXDataBase& db, const TKXTemplate& templ, const TDBFieldIDList& list, size_t first,
                 size_t last, std::vector<std::optional<TFmtKey>>& keys)
{
    const TKXDataBaseFields fields(db);
    const QCollator& collator = FmtCollator();
    for (size_t i = first; i < last; ++i)
        keys[i].emplace(TFmtKey{collator.sortKey(templ.Render(fields, list[i])), list[i]});
}

// Keys of a long list are made on several threads: each only reads the items and its own
// part of the key array. The first error a part raises is raised again here.
std::vector<std::optional<TFmtKey>> MakeFmtKeys(const TKXDataBase& db, const TKXTemplate& templ,
                                                const TDBFieldIDList& list)
{
    std::vector<std::optional<TFmtKey>> keys(list.size());
    constexpr size_t PerThread = 50000;
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                            (list.size() + PerThread - 1) / PerThread);
    if (threads <= 1) {
        MakeFmtKeys(db, templ, list, 0, list.size(), keys);
        return keys;
    }
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> workers;
    const size_t part = (list.size() + threads - 1) / threads;
    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            try {
                MakeFmtKeys(db, templ, list, t * part, std::min(list.size(), (t + 1) * part), keys);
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

} // namespace

void TKXDataBase::ComplexSortIDList(TDBFieldIDList& list, TFields fieldToSort, const bool& abortFlag, int direction)
{
    if (list.size() < 2)
        return;
    SortIDList(list, 0, int(list.size()) - 1, direction, abortFlag, GetCompareFnc(fieldToSort, true, true));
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
    if (list.size() < 2 || abortFlag)
        return;
    const TKXTemplate templ(fmt);
    std::vector<std::optional<TFmtKey>> keys = MakeFmtKeys(*this, templ, list);
    // The quicksort orders the key records, dressed as IDs (it never looks into what it
    // orders); every comparison gives what comparing the two rendered texts would give.
    TDBFieldIDList order(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        order[i] = reinterpret_cast<TDBFieldID>(&*keys[i]);
    SortIDList(order, 0, int(order.size()) - 1, direction, abortFlag, [](TDBFieldID a, TDBFieldID b) {
        return reinterpret_cast<const TFmtKey*>(a)->Key.compare(reinterpret_cast<const TFmtKey*>(b)->Key);
    });
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = reinterpret_cast<const TFmtKey*>(order[i])->ID;
}

void TKXDataBase::SortIDListByFmt(TDBFieldIDList& list, const QString& fmt, int direction)
{
    const bool never = false;
    SortIDListByFmt(list, fmt, never, direction);
}
