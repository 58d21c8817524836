#include "views/list/KXListNotificationList.h"

#include "views/models/KXNotificationBridge.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<TKXNotificationBridge>& Instance()
{
    static QPointer<TKXNotificationBridge> bridge;
    return bridge;
}

} // namespace

void TKXListNotificationList::Start()
{
    // The application owns the bridge, so it leaves the catalogue's registry before the
    // registry itself goes at exit.
    if (!Instance())
        Instance() = new TKXNotificationBridge(QCoreApplication::instance());
}

TKXNotificationBridge& TKXListNotificationList::Bridge()
{
    Start();
    return *Instance();
}
