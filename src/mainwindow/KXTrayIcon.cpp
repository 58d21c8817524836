/*
 * Builds the tray menu and turns clicks on the icon into restoring or hiding the main window. The
 * menu entries act on the window directly, while icon clicks go through Click, which keeps one
 * flag between calls. The player panes are looked up at each use, so the icon holds no pointer to
 * them and copes with their absence.
 */
#include "mainwindow/KXTrayIcon.h"

#include "controls/KXIconTheme.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXPlayerPanes.h"

#include <QMenu>

TKXTrayIcon::TKXTrayIcon(TKorvexMain& window) : QSystemTrayIcon(window.windowIcon(), &window), FWindow(window)
{
    setObjectName(QStringLiteral("CoolTrayIcon1"));
    setToolTip(QStringLiteral("Korvex"));
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("TrayPopUp"));
    FShowActive = menu->addAction(ThemeIcon(QStringLiteral("media-playlist-play")),
                                  QStringLiteral("Показать активный список воспроизведения"));
    connect(FShowActive, &QAction::triggered, this, [this] {
        FWindow.DoRestoreApp();
        if (auto* panes = FWindow.findChild<TKXPlayerPanes*>())
            panes->ShowActivePlaylist();
    });
    // Worked out each time the menu opens, so nothing has to tell the icon when the active play
    // list changes.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        auto* panes = FWindow.findChild<TKXPlayerPanes*>();
        FShowActive->setEnabled(panes && panes->CanShowActivePlaylist());
    });
    menu->addSeparator();
    connect(menu->addAction(ThemeIcon(QStringLiteral("window-restore")), QStringLiteral("Восстановить")),
            &QAction::triggered, this, [this] { FWindow.DoRestoreApp(); });
    connect(menu->addAction(ThemeIcon(QStringLiteral("application-exit")), QStringLiteral("Выход")), &QAction::triggered,
            &FWindow, &TKorvexMain::Exit);
    setContextMenu(menu);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger || reason == DoubleClick)
            Click();
    });
}

// The flag starts false, so the first click restores even a visible window and sets it; the second
// hides the window and clears it; the third restores again. If the window was hidden some other
// way meanwhile, the visibility test makes the click restore it. Restoring from the menu leaves
// the flag alone.
void TKXTrayIcon::Click()
{
    if (FDoTrayMinimize && FWindow.isVisible()) {
        show(); // the icon is the way back
        FWindow.hide();
        FDoTrayMinimize = false;
        return;
    }
    FWindow.DoRestoreApp();
    FDoTrayMinimize = true;
}
