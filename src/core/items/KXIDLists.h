#pragma once
// Lists of item IDs: the unit of exchange between lists, trees, history, players and the
// catalogue. These helpers never free anything. Those that mark records (IDListExclude,
// IDListIntersect) use CustMarkIDListOp and clear it before they return; they run on the main
// thread, or under the catalogue's read lock on a worker, one at a time.

#include "items/KXItemRecord.h"

#include <functional>
#include <utility>
#include <vector>

using TDBFieldIDList = std::vector<TDBFieldID>;

// Compares two items; only the sign counts.
using TFieldCompareFunction = std::function<int(TDBFieldID, TDBFieldID)>;

void IDListAdd(TDBFieldIDList& list, TDBFieldID id);
void IDListAppend(TDBFieldIDList& list, const TDBFieldIDList& other);
void IDListInsert(TDBFieldIDList& list, int index, const TDBFieldIDList& other);
bool IDListDelete(TDBFieldIDList& list, int index); // false when the list is empty
int IDListIndexOf(const TDBFieldIDList& list, TDBFieldID id);
bool IDListEqual(const TDBFieldIDList& a, const TDBFieldIDList& b);
void IDListPack(TDBFieldIDList& list); // drops nil entries
void IDListExclude(TDBFieldIDList& list, const TDBFieldIDList& other);
void IDListIntersect(const TDBFieldIDList& a, const TDBFieldIDList& b, TDBFieldIDList& result);
// Each entry of list whose ID still occurs in a working copy of other becomes nil, and that
// occurrence leaves the copy.
void IDListSubtract(TDBFieldIDList& list, const TDBFieldIDList& other);
bool IDListHasDeleted(const TDBFieldIDList& list);
// Drops entries marked deleted, from the start, until n are dropped (n = -1: no limit).
bool IDListRemoveDeleted(TDBFieldIDList& list, int n);
bool IDListAnyChanged(const TDBFieldIDList& list);

// Quicksort of list[lo..hi]; direction 1 ascending, -1 descending; not stable. A set
// abortFlag stops it.
void SortIDList(TDBFieldIDList& list, int lo, int hi, int direction, const bool& abortFlag,
                const TFieldCompareFunction& compare);

// One partition step of the quicksort below: list[lo..hi] is split around its middle value,
// and what is left to sort is list[lo..j] and list[i..hi]. The two parts never overlap, so
// sorting them one after the other or side by side gives the same order.
template <class T, class TCompare>
void PartitionRange(std::vector<T>& list, int lo, int hi, int direction, const TCompare& compare, int& i, int& j)
{
    const T pivot = list[size_t((lo + hi) / 2)];
    i = lo;
    j = hi;
    while (i <= j) {
        while (compare(list[size_t(i)], pivot) * direction < 0 && i < hi)
            ++i;
        while (compare(list[size_t(j)], pivot) * direction > 0 && j > lo)
            --j;
        if (i <= j) {
            std::swap(list[size_t(i)], list[size_t(j)]);
            ++i;
            --j;
        }
    }
}

// The same quicksort over any values (sorts of prepared keys use it: their ties end where
// SortIDList would leave them).
template <class T, class TCompare>
void QuickSortRange(std::vector<T>& list, int lo, int hi, int direction, const bool& abortFlag,
                    const TCompare& compare)
{
    while (lo < hi && !abortFlag) {
        int i = 0, j = 0;
        PartitionRange(list, lo, hi, direction, compare, i, j);
        // Recurse into the smaller side and loop on the larger, so the depth stays O(log n).
        if (j - lo < hi - i) {
            if (lo < j)
                QuickSortRange(list, lo, j, direction, abortFlag, compare);
            lo = i;
        } else {
            if (i < hi)
                QuickSortRange(list, i, hi, direction, abortFlag, compare);
            hi = j;
        }
    }
}
// Binary search of a path in list[0..hi], sorted by path in table order; position or -1.
int FindPathInIDList(const TDBFieldIDList& list, const QString& path, int hi);
