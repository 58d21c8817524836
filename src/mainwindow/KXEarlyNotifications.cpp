#include "mainwindow/KXEarlyNotifications.h"

#include "views/list/KXListNotificationList.h"

namespace {

// Registered before the base registers this list, so that this one comes after it.
bool ListsRegistered()
{
    TKXListNotificationList::Start();
    return true;
}

} // namespace

TKXEarlyNotifications::TKXEarlyNotifications(THandler handler)
    : TKXDBControlsNotificator((ListsRegistered(), kxlpView)), FHandler(std::move(handler))
{
}

void TKXEarlyNotifications::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    if (FHandler)
        FHandler(dataBase, reason, data1, data2);
}
