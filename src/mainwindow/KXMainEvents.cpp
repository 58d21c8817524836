// The main window's reactions that are not menu commands: the plug-ins' request for the
// focused control's selection, the once-a-second timer with the scheduled scan of the
// favourite folders, the tree page control's stored page and the volume mode from the settings.
#include "mainwindow/KXMainWindow.h"

#include "filework/KXHostRequestHandler.h"
#include "mainwindow/KXAddRunQueue.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainMenuCommands.h"
#include "mainwindow/KXMainTimers.h"
#include "mainwindow/KXPlayerBar.h"
#include "mainwindow/KXPlayerPanes.h"
#include "views/list/KXControlWithDBItems.h"
#include "views/tree/ui/KXListTree.h"
#include "views/tree/ui/ListVTree.h"

#include "controls/KXIconTheme.h"
#include "filework/ui/KXUpdateSession.h"
#include "filework/ui/UpdPopUp.h"

#include <QAction>
#include <QCursor>
#include <QStatusBar>
#include <QToolButton>
#include <QPainter>
#include <QPixmap>
#include <QApplication>
#include <QTimer>

// The search starts at the focused widget and climbs through its parents, so an editor inside a
// list still leads to that list. When nothing suitable is found, both outputs stay as they were.
void TKorvexMain::WireHostRequests()
{
    // The focused control's selection, when it shows catalogue items.
    FHostHandler->OnGetSelection = [](TDBFieldIDList& selected, TDBFieldID& focused) {
        for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
            if (auto* control = dynamic_cast<IKXControlWithDBItems*>(widget)) {
                selected = control->GetSelectedItems();
                focused = control->GetFocusedID();
                return true;
            }
        }
        return false;
    };
}

// The first check runs at once instead of a second later, so the settings, the block and the menu
// commands must be ready before this call.
void TKorvexMain::StartMainTimer()
{
    FMainTimer = new QTimer(this);
    FMainTimer->setInterval(1000);
    connect(FMainTimer, &QTimer::timeout, this, &TKorvexMain::MainTimerTick);
    FMainTimer->start();
    MainTimerTick();
}

// When a scan is due, the new time is stored before the scan starts, so the next tick, a second
// later, already measures from it.
void TKorvexMain::MainTimerTick()
{
    const double now = NowAsDateTime();
    if (!FavouriteScanDue(FSettings.DoAutoUpdate, FSettings.AutoUpdateInterval, FBlock.LastDBUpdate, now))
        return;
    // The schedule counts from this scan; without folders there is nothing to scan, and no
    // dialog opens unasked.
    FBlock.LastDBUpdate = now;
    if (!FData.KXDataSet().FavFolders().isEmpty())
        FMenuCommands->CheckFavourites(false);
}

// While the tree pane has no pages the flag stays clear and the call can be repeated. The first
// call that finds pages uses up the one attempt, even if the stored index is out of range (5 with
// four pages), so later calls don't pull the user off a chosen page.
void TKorvexMain::ApplyStoredTreePage()
{
    TKXListTree* pane = TreePane();
    if (FStoredTreePageApplied || !pane || pane->PageCount() == 0)
        return;
    FStoredTreePageApplied = true;
    if (FSettings.PageIndex >= 0 && FSettings.PageIndex < pane->PageCount())
        pane->SetActivePage(FSettings.PageIndex);
}

// The bar's action is triggered, which runs its handlers; the window's own item is only checked,
// which does not emit triggered.
void TKorvexMain::ApplyVolumeMode()
{
    auto* panes = findChild<TKXPlayerPanes*>(QStringLiteral("PlayerPanes"));
    if (!panes)
        return;
    TKXPlayerBar& bar = panes->PlayerBar();
    // Without a usable system volume the bar drives the player, whatever was stored.
    const bool global = FSettings.VolumeMode == 1 && bar.VolumeGlobal()->isEnabled();
    (global ? bar.VolumeGlobal() : bar.VolumePlayer())->trigger();
    (global ? VolumeGlobal : VolumePlayer)->setChecked(true);
}

// The bar's state decides when the panes exist; the window's menu item answers only without them.
// 1 means the system volume, 0 the player's.
int TKorvexMain::StoredVolumeMode() const
{
    const auto* panes = findChild<TKXPlayerPanes*>(QStringLiteral("PlayerPanes"));
    if (panes)
        return const_cast<TKXPlayerPanes*>(panes)->PlayerBar().VolumeGlobal()->isChecked() ? 1 : 0;
    return VolumeGlobal->isChecked() ? 1 : 0;
}

namespace {

constexpr int IndicatorFrames = 8;

// The refresh picture turned by one step per frame.
QIcon IndicatorFrame(int frame)
{
    constexpr int Size = 16;
    QPixmap picture(Size, Size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre so that the picture turns about its middle; frame 1 of 8 is
    // turned by 45 degrees, frame 2 by 90.
    painter.translate(Size / 2.0, Size / 2.0);
    painter.rotate(360.0 * frame / IndicatorFrames);
    painter.drawPixmap(-Size / 2, -Size / 2, ThemeIcon(QStringLiteral("view-refresh")).pixmap(Size, Size));
    painter.end();
    return QIcon(picture);
}

} // namespace

// The button and the timer must exist before the listener is registered, because the update uses
// both. The closing call picks up runs that were already going. At 100 ms a frame, a full turn
// takes 0.8 seconds.
void TKorvexMain::StartBackgroundIndicator()
{
    FUpdateStatus = new QToolButton(this);
    FUpdateStatus->setObjectName(QStringLiteral("UpdateStatus"));
    FUpdateStatus->setAutoRaise(true);
    FUpdateStatus->setToolTip(QStringLiteral("Фоновые задачи"));
    FUpdateStatus->setIcon(IndicatorFrame(0));
    FUpdateStatus->hide();
    statusBar()->addPermanentWidget(FUpdateStatus);
    connect(FUpdateStatus, &QToolButton::clicked, this, [] { ShowBackgroundTasks(QCursor::pos(), false, false); });
    FUpdaterTimer = new QTimer(this);
    FUpdaterTimer->setInterval(100);
    connect(FUpdaterTimer, &QTimer::timeout, this, [this] {
        FUpdateFrame = (FUpdateFrame + 1) % IndicatorFrames;
        FUpdateStatus->setIcon(IndicatorFrame(FUpdateFrame));
    });
    FUpdatersListen = TKXRunningUpdaters::Instance().Listen([this] { UpdateBackgroundTasksIndicator(); });
    UpdateBackgroundTasksIndicator();
}

// The listener holds this window, so it has to be removed before the window goes. Zero marks no
// registration, which makes a second call harmless.
void TKorvexMain::StopBackgroundIndicator()
{
    if (FUpdatersListen != 0)
        TKXRunningUpdaters::Instance().Unlisten(FUpdatersListen);
    FUpdatersListen = 0;
}

// The timer is started only when idle: starting a running QTimer begins its interval anew, and
// frequent notices would hold up the animation.
void TKorvexMain::UpdateBackgroundTasksIndicator()
{
    const bool working = AnyRunInBackground();
    if (working && !FUpdaterTimer->isActive())
        FUpdaterTimer->start();
    else if (!working)
        FUpdaterTimer->stop();
    FUpdateStatus->setVisible(working);
}

// isHidden asks about the button alone, so the answer does not depend on the window being on
// screen.
bool TKorvexMain::BackgroundIndicatorRuns() const
{
    return FUpdaterTimer && FUpdaterTimer->isActive() && FUpdateStatus && !FUpdateStatus->isHidden();
}
