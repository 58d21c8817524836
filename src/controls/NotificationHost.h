#pragma once
// Toasts on request from anywhere: ShowNotification may be called from any thread and
// returns at once; the toast is made and shown on the main thread when its event loop
// delivers the request (a queued call), never off it. Every request shows its own toast; a
// toast that comes while others show stands at the same place on top of them.
//
// The host places toasts by the main window it is given and times them by its clock. The main
// window makes one at start; without one, requests go to a host made on first use.
// Main thread, except ShowNotification.

#include "controls/KXToastTimeline.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class TNotifyDlg;

class TNotificationHost : public QObject
{
    Q_OBJECT
public:
    // Becomes the host that requests go to, until it is freed.
    explicit TNotificationHost(QWidget* mainWindow = nullptr, QObject* parent = nullptr);
    ~TNotificationHost() override;

    void SetMainWindow(QWidget* mainWindow) { FMainWindow = mainWindow; }
    void SetClock(TToastClock clock) { FClock = std::move(clock); }
    const TToastClock& Clock() const { return FClock; }

    // Makes and shows a toast now.
    TNotifyDlg* Show(const QString& message, int imageIndex);
    // The toasts that show, oldest first.
    QList<TNotifyDlg*> Toasts() const;

    // The host requests go to: the one made last that still lives, else one made now.
    static TNotificationHost& Current();

private:
    QPoint OriginOfNewToast() const;

    QPointer<QWidget> FMainWindow;
    TToastClock FClock;
    QList<QPointer<TNotifyDlg>> FToasts;
};

// Shows a toast with the message (plain text) and picture imageIndex of ToastImages().
void ShowNotification(const QString& message, int imageIndex);
