/*
 * Keeps the registered lists in one vector and broadcasts by walking a copy of it from the back.
 * Constructing a notificator enters it there and destroying it takes it out, so membership follows
 * the object's lifetime.
 */
#include "catalogue/KXNotifications.h"
#include "util/LogFile.h"

#include <algorithm>

TKXDBNotificationList& DataBaseNotifications()
{
    // Built on first use, so a notificator with static storage can register during start-up and
    // still finds the registry when it is destroyed.
    static TKXDBNotificationList registry;
    return registry;
}

TKXDBControlsNotificator::TKXDBControlsNotificator(TKXListPlace place)
{
    DataBaseNotifications().Register(this, place);
}

TKXDBControlsNotificator::~TKXDBControlsNotificator()
{
    DataBaseNotifications().Unregister(this);
}

void TKXDBNotificationList::Register(TKXDBControlsNotificator* list, TKXListPlace place)
{
    // With one own list A and one view V stored as [A, V], a new own list B goes in at index
    // FOwnCount = 1, giving [A, B, V].
    const Entry entry{list, FNextSerial++};
    if (place == kxlpCatalogueOwn)
        FLists.insert(FLists.begin() + FOwnCount++, entry);
    else
        FLists.push_back(entry);
}

void TKXDBNotificationList::Unregister(TKXDBControlsNotificator* list)
{
    const auto it = std::find_if(FLists.begin(), FLists.end(),
                                 [list](const Entry& e) { return e.List == list; });
    if (it == FLists.end())
        return;
    if (it - FLists.begin() < FOwnCount)
        --FOwnCount;
    FLists.erase(it);
}

void TKXDBNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // The lists as they stand when the broadcast starts, last first: one that joins meanwhile
    // is not called, one that leaves meanwhile is skipped, and none is called twice.
    const std::vector<Entry> lists = FLists;
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        if (std::find(FLists.begin(), FLists.end(), *it) == FLists.end())
            continue;
        try {
            it->List->KXDB_Notify(dataBase, reason, data1, data2);
        } catch (...) {
            LogTrace(QStringLiteral("TKXDBNotificationList.KXDB_Notify: исключение получателя при уведомлении %1 пропущено").arg(reason));
        }
    }
}
