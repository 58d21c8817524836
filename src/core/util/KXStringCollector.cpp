/*
 * Keeps distinct strings in a sorted vector and finds them by binary search. Add and IndexOf both
 * go through LowerBound, which relies on the vector being ordered by the collator's current
 * setting; Add keeps that order by inserting at the position found, and SetCaseSensitive restores
 * it by sorting again.
 */
#include "util/KXStringCollector.h"

#include "util/KXError.h"

#include <algorithm>

TStringCollector::TStringCollector()
{
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
}

size_t TStringCollector::LowerBound(const QString& s, bool& found) const
{
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), s, [this](const auto& entry, const QString& text) {
        return FCollator.compare(entry->Text, text) < 0;
    });
    found = at != FItems.end() && FCollator.compare((*at)->Text, s) == 0;
    return size_t(at - FItems.begin());
}

int TStringCollector::Add(const QString& s, int32_t stringIndex)
{
    bool found = false;
    const size_t at = LowerBound(s, found);
    if (!found)
        FItems.insert(FItems.begin() + ptrdiff_t(at), std::make_unique<TEntry>(TEntry{s, {}}));
    FItems[at]->Record.Indexs.push_back(stringIndex);
    // The position holds only until an insertion or deletion before it, or a new sort.
    return int(at);
}

void TStringCollector::FillItems(const QStringList& source)
{
    Clear();
    // With case ignored, "b", "A", "B" end as "A" with index 1 and "b" with indexes 0 and 2.
    for (qsizetype i = 0; i < source.size(); ++i)
        Add(source[i], int32_t(i));
}

int TStringCollector::IndexOf(const QString& s) const
{
    bool found = false;
    const size_t at = LowerBound(s, found);
    return found ? int(at) : -1;
}

void TStringCollector::Pack()
{
    for (const auto& entry : FItems)
        entry->Record.Indexs.shrink_to_fit();
}

void TStringCollector::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Index %1 out of Bounds").arg(index));
    FItems.erase(FItems.begin() + index);
}

void TStringCollector::SetCaseSensitive(bool value)
{
    FCollator.setCaseSensitivity(value ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Without this sort the binary search would run over the old order. Being stable, it leaves
    // strings that now compare equal in their former sequence, and LowerBound finds the first of
    // them.
    std::stable_sort(FItems.begin(), FItems.end(), [this](const auto& a, const auto& b) {
        return FCollator.compare(a->Text, b->Text) < 0;
    });
}
