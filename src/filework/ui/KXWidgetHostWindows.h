#pragma once
// The plug-ins' windows over a QMainWindow: its handle is the window itself, a dock panel is
// a QDockWidget in the right dock area (500 by 600 to start with) around a plain QWidget the
// plug-in draws on, with its show/hide action in the menu "Вид" (made when missing).
//
// Thread rules: main thread only; the main window outlives this object, its docks may not.

#include "filework/KXHostWindows.h"

#include <QPointer>

class QMainWindow;

class TKXWidgetHostWindows final : public IKXHostWindows
{
public:
    explicit TKXWidgetHostWindows(QMainWindow* mainWindow);

    KXNativeUInt MainWindowHandle() const override;
    TKXDockPanel CreateDockPanel(const QString& name, const QString& caption, TKXDockPanelEvents events) override;

private:
    QPointer<QMainWindow> FMainWindow;
};
