#pragma once
// What the main window does for the plug-ins' requests about windows: it hands out its own
// handle, docks panels that a plug-in draws on, and reports their size and visibility. The
// host-request handler asks through this interface only, so the file work knows no widgets;
// the main window implements it (filework/ui has the implementation over a QMainWindow).
//
// Handles are what a plug-in receives in its cell: opaque numbers to the host's logic.
//
// Thread rules: main thread only.

#include "pluginapi/KXExportHeader.h"

#include <QString>

#include <functional>

class QObject;

// What a panel reports while it lives, from its creation on: the size of its client area,
// and whether it is shown (the panel and the dock around it). panel: its Handle.
struct TKXDockPanelEvents
{
    std::function<void(KXNativeUInt panel, int width, int height)> OnResized;
    std::function<void(KXNativeUInt panel, bool visible)> OnVisibility;
};

struct TKXDockPanel
{
    KXNativeUInt Handle = 0; // the area the plug-in draws on, as it receives it
    QObject* Owner = nullptr; // the dock that holds it; deleting it removes the panel
};

class IKXHostWindows
{
public:
    virtual ~IKXHostWindows() = default;
    // The main window's handle, 0 when there is none.
    virtual KXNativeUInt MainWindowHandle() const = 0;
    // A panel docked in the main window's right area, named name, with caption as its title
    // and a show/hide entry in the menu "Вид". Nothing (a null Handle) when there is no
    // main window.
    virtual TKXDockPanel CreateDockPanel(const QString& name, const QString& caption, TKXDockPanelEvents events) = 0;
};
