/*
 * Sorts item ids into groups by the text of one field. Execute clears the old result, skips hidden
 * items, finds each remaining item's group through a hash on GroupKey, sorts the groups by title
 * and moves small ones into FOther. The collector owns the groups, so pointers to them from
 * GetItem end with the next Clear or Execute.
 */
#include "KXDBItemsCollecror.h"

#include "KXDataBase.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

TKXDBItemsCollecror::TKXDBItemsCollecror(TKXDataBase& parentDataBase) : FParentDB(parentDataBase) {}

void TKXDBItemsCollecror::Clear()
{
    FItems.clear();
    FOther = TCollectorItem{};
    FFullItem.clear();
}

PCollectorItem TKXDBItemsCollecror::GetItem(int32_t index)
{
    if (index == Count())
        return &FOther;
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

QString TKXDBItemsCollecror::GroupKey(const QString& text) const
{
    return FCaseSens ? text : QLocale().toUpper(text);
}

void TKXDBItemsCollecror::ReportProgress(int32_t max, int32_t current)
{
    if (!OnProgress)
        return;
    // An exception from the handler is dropped here, so it cannot stop the grouping halfway.
    try {
        OnProgress(max, current);
    } catch (...) {
    }
}

void TKXDBItemsCollecror::Execute(const TDBFieldIDList& items, TFields field, int32_t otherGroupCount, bool caseSens)
{
    Clear();
    FField = field;
    FCaseSens = caseSens;
    if (items.empty())
        return;
    const bool allVisible = FParentDB.ShowHiden() && FParentDB.ShowCensured();
    // Holds positions in FItems, which are right only until the sort below reorders it.
    QHash<QString, size_t> groupOfKey;
    FFullItem.reserve(items.size());
    const int32_t max = int32_t(items.size()) - 1;
    for (size_t i = 0; i < items.size(); ++i) {
        const TDBFieldID id = items[i];
        if (!allVisible && !FParentDB.ItemVisible(id))
            continue;
        // Three visible items report (2, 1) and (2, 2), then the closing (0, 0).
        if (i > 0)
            ReportProgress(max, int32_t(i));
        const QString text = FParentDB.FieldAsString(field, id, true);
        const QString key = GroupKey(text);
        auto found = groupOfKey.constFind(key);
        if (found == groupOfKey.constEnd()) {
            auto group = std::make_unique<TCollectorItem>();
            group->Title = text;
            found = groupOfKey.insert(key, FItems.size());
            FItems.push_back(std::move(group));
        }
        TCollectorItem& group = *FItems[*found];
        group.Data.push_back(id);
        ++group.ItemMaxIdx;
        FFullItem.push_back(id);
    }
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a->Title, b->Title) < 0;
    });
    // Small groups go to the other group in title order.
    if (otherGroupCount > 0) {
        std::erase_if(FItems, [&](const std::unique_ptr<TCollectorItem>& group) {
            // The limit is inclusive: with otherGroupCount 2, a group of two is pooled and one of
            // three stays.
            if (group->ItemMaxIdx > otherGroupCount)
                return false;
            FOther.Data.insert(FOther.Data.end(), group->Data.begin(), group->Data.end());
            FOther.ItemMaxIdx += group->ItemMaxIdx;
            return true;
        });
    }
    ReportProgress(0, 0);
}
