#pragma once
// The main window's menus "База данных", "Поиск", "Вид", "Списки", "Настройки" (with "Отладка")
// and "Справка", and the commands that belong to them. The window hands in its own file and
// tab actions; every other item is made here, with a stable objectName. The toolbar and panel
// switches of "Вид" are the view toggles of the window's toolbars and docks, listed on every
// opening so that panels added later appear too.
//
// Thread rules: main thread only.

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class TKXFilterCommands;
class TKXList;
class TKXMainMenuCommands;

// What the menus need of the window.
struct TKXMainMenuHost
{
    std::function<TKXList*()> MainList;   // the list of the active page tab
    std::function<TKXList*()> ActiveList; // the focused catalogue list, nil for other controls
    std::function<void()> ToggleTree;
    std::function<void()> Exit;
};

class TKXMainMenus : public QObject
{
    Q_OBJECT
public:
    TKXMainMenus(QMainWindow& window, TKXMainMenuCommands& commands, TKXFilterCommands& filters,
                 TKXMainMenuHost host);

    // "База данных": the file actions, the recent files (returned in recent), the add and check
    // commands, "Специальное", the save options and "Выход".
    QMenu* AddDataBaseMenu(const QList<QAction*>& fileActions, const QList<QAction*>& saveOptions, QAction* exit,
                           QMenu*& recent);
    // The update and favourite-folder buttons of the toolbar "База данных" (after the menu).
    void AddDataBaseTools(QToolBar& toolbar);
    QMenu* AddFindMenu();
    QMenu* AddViewMenu(const QList<QAction*>& tabActions);
    QMenu* AddListsMenu();
    QMenu* AddSettingsMenu();
    QMenu* AddHelpMenu();

    // An item made here, by its objectName.
    QAction* Item(const QString& objectName) const;

private:
    QAction* NewItem(const char* objectName, const QString& icon, const QString& caption);
    void FillToolbarToggles(QMenu& menu);
    void FillPlayLists(QMenu& menu);
    void AddDebugMenu(QMenu& settings);

    QMainWindow& FWindow;
    TKXMainMenuCommands& FCommands;
    TKXFilterCommands& FFilters;
    TKXMainMenuHost FHost;
};
