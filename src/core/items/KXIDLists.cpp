/*
 * Edits, compares, sorts and searches vectors of record pointers in place. Exclusion and
 * intersection avoid nested searches by setting a mark on the records of one list, testing it
 * while walking the other, then clearing it. Since the mark sits in the record itself, two such
 * operations must not overlap. Subtraction instead pairs entries one to one and leaves nil holes,
 * which IDListPack closes.
 */
#include "items/KXIDLists.h"

#include "items/KXPathOrder.h"

#include <algorithm>

void IDListAdd(TDBFieldIDList& list, TDBFieldID id)
{
    list.push_back(id);
}

void IDListAppend(TDBFieldIDList& list, const TDBFieldIDList& other)
{
    list.insert(list.end(), other.begin(), other.end());
}

void IDListInsert(TDBFieldIDList& list, int index, const TDBFieldIDList& other)
{
    // An index out of range is pulled to the nearest end: with 3 entries, -1 inserts at the front
    // and 99 appends.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, other.begin(), other.end());
}

bool IDListDelete(TDBFieldIDList& list, int index)
{
    if (list.empty())
        return false;
    // An index out of range removes nothing, yet the result is still true for a list that has
    // entries.
    if (index >= 0 && index < int(list.size()))
        list.erase(list.begin() + index);
    return true;
}

int IDListIndexOf(const TDBFieldIDList& list, TDBFieldID id)
{
    const auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? -1 : int(it - list.begin());
}

bool IDListEqual(const TDBFieldIDList& a, const TDBFieldIDList& b)
{
    return a == b;
}

void IDListPack(TDBFieldIDList& list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

namespace {

void MarkAll(const TDBFieldIDList& list, bool mark)
{
    for (TDBFieldID id : list) {
        if (!id)
            continue;
        if (mark)
            id->TakeCustMark(CustMarkIDListOp);
        else
            id->ClearCustMark(CustMarkIDListOp);
    }
}

} // namespace

void IDListExclude(TDBFieldIDList& list, const TDBFieldIDList& other)
{
    if (&list == &other) { // a list excluded by itself: nothing stays, nothing stays marked
        list.clear();
        return;
    }
    MarkAll(other, true);
    // Every occurrence of a marked record goes, duplicates included, while nil entries stay.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](TDBFieldID id) { return id && id->HasCustMark(CustMarkIDListOp); }),
               list.end());
    MarkAll(other, false);
}

void IDListIntersect(const TDBFieldIDList& a, const TDBFieldIDList& b, TDBFieldIDList& result)
{
    // Clearing result would empty an input that is still to be read, so a shared list is built
    // apart and swapped in.
    if (&result == &a || &result == &b) {
        TDBFieldIDList own;
        IDListIntersect(a, b, own);
        result.swap(own);
        return;
    }
    result.clear();
    MarkAll(b, true);
    // The result keeps the order and the duplicates of a.
    for (TDBFieldID id : a)
        if (id && id->HasCustMark(CustMarkIDListOp))
            result.push_back(id);
    MarkAll(b, false);
}

void IDListSubtract(TDBFieldIDList& list, const TDBFieldIDList& other)
{
    TDBFieldIDList copy = other;
    for (TDBFieldID& entry : list) {
        if (copy.empty())
            return;
        const auto it = std::find(copy.begin(), copy.end(), entry);
        if (it == copy.end())
            continue;
        // Each occurrence cancels only one entry: {A, A, B} minus {A} gives {nil, A, B}.
        copy.erase(it);
        entry = nullptr;
    }
}

bool IDListHasDeleted(const TDBFieldIDList& list)
{
    return std::any_of(list.begin(), list.end(), [](TDBFieldID id) { return id && !id->BinData.Exist; });
}

bool IDListRemoveDeleted(TDBFieldIDList& list, int n)
{
    const int former = int(list.size());
    int dropped = 0;
    TDBFieldIDList kept;
    kept.reserve(list.size());
    for (TDBFieldID id : list) {
        // With n = 2 and deleted entries at 0, 3 and 5, those at 0 and 3 go and 5 is kept; n = 0
        // drops none.
        const bool limitReached = n >= 0 && dropped >= n;
        if (!limitReached && id && !id->BinData.Exist) {
            ++dropped;
            continue;
        }
        kept.push_back(id);
    }
    list.swap(kept);
    if (n < 0)
        return dropped > 0;
    return n - dropped < former;
}

bool IDListAnyChanged(const TDBFieldIDList& list)
{
    return std::any_of(list.begin(), list.end(),
                       [](TDBFieldID id) { return id && id->HasCustMark(CustMarkChanged); });
}

void SortIDList(TDBFieldIDList& list, int lo, int hi, int direction, const bool& abortFlag,
                const TFieldCompareFunction& compare)
{
    QuickSortRange(list, lo, hi, direction, abortFlag, compare);
}

int FindPathInIDList(const TDBFieldIDList& list, const QString& path, int hi)
{
    TFoldedKey buffer;
    const QStringView folded = FoldPathInto(path, buffer);
    int lo = 0;
    // An empty list makes hi -1, so the loop is skipped. Entries up to hi must not be nil, as each
    // probe reads its record's path.
    hi = std::min(hi, int(list.size()) - 1);
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareFoldedToPath(folded, list[size_t(mid)]->FilePath());
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}
