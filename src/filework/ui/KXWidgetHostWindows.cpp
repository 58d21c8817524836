/*
 * Gives plug-ins widget addresses cast to integers as window handles, and builds dock panels for
 * them in the main window. CreateDockPanel puts a plain widget in a dock, adds the dock's toggle
 * action to the view menu and attaches a watcher, which turns Qt events into the plug-in's
 * callbacks. Once the main window is gone, the handle is 0 and the panel returned is empty.
 */
#include "filework/ui/KXWidgetHostWindows.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

const char ViewMenuTitle[] = "Вид";
const int DockWidth = 500, DockHeight = 600;

// Titles are compared without the mnemonic mark, so "&Вид" matches "Вид". An entry that has the
// title but no submenu is passed over.
QMenu* ViewMenu(QMainWindow& window)
{
    const QString title = QString::fromUtf8(ViewMenuTitle);
    for (QAction* action : window.menuBar()->actions()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (action->menu() != nullptr && text == title)
            return action->menu();
    }
    return window.menuBar()->addMenu(title);
}

// Lives on the dock and turns the panel's resizes and the dock's showing and hiding into the
// panel's reports.
class TDockPanelWatcher final : public QObject
{
public:
    // The dock is the parent, so the watcher goes with it and needs no delete.
    TDockPanelWatcher(QDockWidget* dock, QWidget* panel, TKXDockPanelEvents events)
        : QObject(dock), FDock(dock), FPanel(panel), FEvents(std::move(events))
    {
        panel->installEventFilter(this);
        dock->installEventFilter(this);
    }

protected:
    // Only listens: the base call lets the event go on to its widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const KXNativeUInt handle = reinterpret_cast<KXNativeUInt>(FPanel);
        if (watched == FDock && (type == QEvent::Show || type == QEvent::Hide)) {
            if (FEvents.OnVisibility)
                FEvents.OnVisibility(handle, FPanel->isVisible() && FDock->isVisible());
        } else if (watched == FPanel && type == QEvent::Resize) {
            // Qt sends the resize event after the geometry has changed, so width and height are
            // already the new ones.
            if (FEvents.OnResized)
                FEvents.OnResized(handle, FPanel->width(), FPanel->height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDockWidget* FDock;
    QWidget* FPanel;
    TKXDockPanelEvents FEvents;
};

} // namespace

TKXWidgetHostWindows::TKXWidgetHostWindows(QMainWindow* mainWindow) : FMainWindow(mainWindow)
{
}

KXNativeUInt TKXWidgetHostWindows::MainWindowHandle() const
{
    // The cast to QWidget* comes first so that the number can be turned back into the same pointer
    // type as a panel handle.
    return reinterpret_cast<KXNativeUInt>(static_cast<QWidget*>(FMainWindow.data()));
}

TKXDockPanel TKXWidgetHostWindows::CreateDockPanel(const QString& name, const QString& caption,
                                                   TKXDockPanelEvents events)
{
    if (FMainWindow == nullptr)
        return {};
    auto* dock = new QDockWidget(caption, FMainWindow);
    // QMainWindow's saveState and restoreState recognise a dock by its object name, so the name
    // has to be unique and stable.
    dock->setObjectName(name);
    auto* panel = new QWidget(dock);
    dock->setWidget(panel);
    FMainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    FMainWindow->resizeDocks({dock}, {DockWidth}, Qt::Horizontal);
    FMainWindow->resizeDocks({dock}, {DockHeight}, Qt::Vertical);
    ViewMenu(*FMainWindow)->addAction(dock->toggleViewAction());
    // Attached before show(), so the first showing of the dock is reported too.
    new TDockPanelWatcher(dock, panel, std::move(events));
    dock->show();
    return {reinterpret_cast<KXNativeUInt>(panel), dock};
}
