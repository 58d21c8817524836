#pragma once
// The program's tray icon: its hint names the window, its menu offers "Показать активный
// список воспроизведения", "Восстановить" and "Выход". A click restores the window, and the
// click after that hides it to the tray again while it is shown.
//
// Thread rules: main thread only.

#include <QSystemTrayIcon>

class QAction;
class TKorvexMain;

class TKXTrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    explicit TKXTrayIcon(TKorvexMain& window);

    // The tray click: hides the shown window when the last click restored it, else restores.
    void Click();
    bool DoTrayMinimize() const { return FDoTrayMinimize; }
    QAction* ShowActivePlayList() const { return FShowActive; }

private:
    TKorvexMain& FWindow;
    QAction* FShowActive = nullptr;
    bool FDoTrayMinimize = false;
};
