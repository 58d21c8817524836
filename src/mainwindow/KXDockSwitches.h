#pragma once
// The show/hide switches of the window's left, right and bottom dock areas: small buttons in
// the status bar, each shown while its area holds at least one docked panel. A click hides
// every panel of the area when any shows, else shows them all; each panel hears of it through
// its own visibility signal, so panels (also those of plug-ins) follow their area.
//
// Thread rules: main thread only.

#include <QObject>

class QDockWidget;
class QMainWindow;
class QToolButton;

class TKXDockSwitches : public QObject
{
    Q_OBJECT
public:
    explicit TKXDockSwitches(QMainWindow& window);

    QToolButton* Switch(Qt::DockWidgetArea area) const;
    // Follows the docks again; runs by itself when panels come, go, move or float.
    void Refresh();
    void Toggle(Qt::DockWidgetArea area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* NewSwitch(const char* objectName, const QString& icon, const QString& hint, Qt::DockWidgetArea area);
    QList<QDockWidget*> DocksIn(Qt::DockWidgetArea area) const;
    void Watch(QDockWidget* dock);

    QMainWindow& FWindow;
    QToolButton* FLeft;
    QToolButton* FRight;
    QToolButton* FBottom;
};
