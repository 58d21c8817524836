/*
 * Ties three status bar buttons to the dock areas by asking the window afresh where its panels
 * are, rather than keeping a list of them. Refresh() is the one place that shows or hides the
 * buttons; dock signals and the event filter lead to it, and it begins watching panels it has not
 * met. Toggle() changes the panels only.
 */
#include "mainwindow/KXDockSwitches.h"

#include "controls/KXIconTheme.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

TKXDockSwitches::TKXDockSwitches(QMainWindow& window) : QObject(&window), FWindow(window)
{
    setObjectName(QStringLiteral("DockSwitches"));
    FLeft = NewSwitch("LeftDockSw", QStringLiteral("sidebar-expand-left"),
                      QStringLiteral("Скрыть / показать левую панель"), Qt::LeftDockWidgetArea);
    FRight = NewSwitch("RightDockSw", QStringLiteral("sidebar-expand-right"),
                       QStringLiteral("Скрыть / показать правую панель"), Qt::RightDockWidgetArea);
    FBottom = NewSwitch("BottomDockSw", QStringLiteral("view-split-top-bottom"),
                        QStringLiteral("Скрыть / показать нижнею панель"), Qt::BottomDockWidgetArea);
    QStatusBar* status = window.statusBar();
    status->insertWidget(0, FLeft);
    status->addPermanentWidget(FBottom);
    status->addPermanentWidget(FRight);
    window.installEventFilter(this);
    // Refresh() uses all three buttons without a null test, so it can run only after they are
    // made.
    Refresh();
}

QToolButton* TKXDockSwitches::NewSwitch(const char* objectName, const QString& icon, const QString& hint,
                                        Qt::DockWidgetArea area)
{
    auto* button = new QToolButton(&FWindow);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(ThemeIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, area] { Toggle(area); });
    return button;
}

QToolButton* TKXDockSwitches::Switch(Qt::DockWidgetArea area) const
{
    switch (area) {
    case Qt::LeftDockWidgetArea: return FLeft;
    case Qt::RightDockWidgetArea: return FRight;
    case Qt::BottomDockWidgetArea: return FBottom;
    default: return nullptr;
    }
}

// Hidden panels count as well: otherwise hiding an area would take away the button that brings it
// back. Floating panels and docks nested in other widgets do not count.
QList<QDockWidget*> TKXDockSwitches::DocksIn(Qt::DockWidgetArea area) const
{
    QList<QDockWidget*> docks;
    for (QDockWidget* dock : FWindow.findChildren<QDockWidget*>())
        if (dock->parentWidget() == &FWindow && !dock->isFloating() && FWindow.dockWidgetArea(dock) == area)
            docks << dock;
    return docks;
}

void TKXDockSwitches::Watch(QDockWidget* dock)
{
    // Refresh() meets the same panels again and again; without this mark each pass would add
    // another pair of connections.
    if (dock->property("KXDockWatched").toBool())
        return;
    dock->setProperty("KXDockWatched", true);
    connect(dock, &QDockWidget::dockLocationChanged, this, &TKXDockSwitches::Refresh);
    connect(dock, &QDockWidget::topLevelChanged, this, &TKXDockSwitches::Refresh);
    dock->installEventFilter(this); // taken out of its area, a panel is only hidden
}

void TKXDockSwitches::Refresh()
{
    for (QDockWidget* dock : FWindow.findChildren<QDockWidget*>())
        Watch(dock);
    for (const Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea})
        Switch(area)->setVisible(!DocksIn(area).isEmpty());
}

void TKXDockSwitches::Toggle(Qt::DockWidgetArea area)
{
    if (QCoreApplication::closingDown())
        return;
    const QList<QDockWidget*> docks = DocksIn(area);
    // Settled before the loop, which changes visibility itself. With one of three panels shown,
    // the first click hides that one and the next shows all three.
    const bool anyShown = std::any_of(docks.begin(), docks.end(), [](QDockWidget* dock) { return dock->isVisible(); });
    for (QDockWidget* dock : docks)
        dock->setVisible(!anyShown);
}

bool TKXDockSwitches::eventFilter(QObject* watched, QEvent* event)
{
    // Hiding through a button also comes here, but the panel still belongs to its area, so the
    // button stays.
    const bool dockHidden = event->type() == QEvent::Hide && qobject_cast<QDockWidget*>(watched);
    if (dockHidden ||
        (watched == &FWindow && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))) {
        // A panel added is placed only after this event, and one removed is half gone: look later.
        QTimer::singleShot(0, this, &TKXDockSwitches::Refresh);
    }
    // The event is only observed; it goes on to its receiver.
    return QObject::eventFilter(watched, event);
}
