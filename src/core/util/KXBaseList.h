#pragma once
// TBaseList, the dynamic array of Integer that indexes and positions travel in, and its few
// routines. Order is always kept.
//
// Thread rules: plain values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

using TBaseList = std::vector<int32_t>;

inline void BaseListAdd(TBaseList& list, int32_t value)
{
    list.push_back(value);
}

inline int BaseListIndexOf(const TBaseList& list, int32_t value)
{
    const auto at = std::find(list.begin(), list.end(), value);
    return at == list.end() ? -1 : int(at - list.begin());
}

inline bool BaseListContains(const TBaseList& list, int32_t value)
{
    return BaseListIndexOf(list, value) >= 0;
}

inline void BaseListInsert(TBaseList& list, int index, int32_t value)
{
    list.insert(list.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(list.size())), value);
}

// Removes the first occurrence of value, when there is one.
inline void BaseListRemove(TBaseList& list, int32_t value)
{
    const int at = BaseListIndexOf(list, value);
    if (at >= 0)
        list.erase(list.begin() + at);
}

inline TBaseList BaseListFrom(std::initializer_list<int32_t> values)
{
    return TBaseList(values);
}
