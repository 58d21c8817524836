/*
 * Requests made with ShowNotification are queued to the application object, and there the newest
 * living host builds a toast, hands it its clock and shows it at an origin worked out from the
 * main window and the screen. Hosts enter a shared list when constructed and leave it when
 * destroyed, so the last entry takes the requests.
 */
#include "controls/NotificationHost.h"

#include "controls/NotifyWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QList<TNotificationHost*>& Hosts()
{
    static QList<TNotificationHost*> hosts; // main thread only
    return hosts;
}

} // namespace

TNotificationHost::TNotificationHost(QWidget* mainWindow, QObject* parent)
    : QObject(parent), FMainWindow(mainWindow), FClock(SteadyToastClock())
{
    Hosts().append(this);
}

TNotificationHost::~TNotificationHost()
{
    Hosts().removeAll(this);
}

TNotificationHost& TNotificationHost::Current()
{
    // The constructor appends the new host to the list, so the list is not empty below.
    if (Hosts().isEmpty())
        new TNotificationHost(nullptr, qApp); // freed with the application
    return *Hosts().constLast();
}

QPoint TNotificationHost::OriginOfNewToast() const
{
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    const QRect window = FMainWindow && FMainWindow->isVisible() ? FMainWindow->frameGeometry() : QRect();
    QScreen* screen = FMainWindow && FMainWindow->screen() ? FMainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return TToastTimeline::Origin(active, window, workArea);
}

TNotifyDlg* TNotificationHost::Show(const QString& message, int imageIndex)
{
    auto* toast = new TNotifyDlg(message, imageIndex, FClock);
    // Toasts delete themselves on close, which leaves null entries; dropping them here keeps the
    // list from growing.
    FToasts.removeAll(nullptr);
    FToasts.append(toast);
    toast->ShowAt(OriginOfNewToast());
    return toast;
}

QList<TNotifyDlg*> TNotificationHost::Toasts() const
{
    QList<TNotifyDlg*> toasts;
    // A closed toast is deleted later by the event loop; until then only the visibility test
    // leaves it out.
    for (const QPointer<TNotifyDlg>& toast : FToasts)
        if (toast && toast->isVisible())
            toasts.append(toast);
    return toasts;
}

void ShowNotification(const QString& message, int imageIndex)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return; // no event loop will ever show it
    QMetaObject::invokeMethod(
        application, [message, imageIndex] { TNotificationHost::Current().Show(message, imageIndex); },
        Qt::QueuedConnection);
}
