#pragma once
// The main window's edit, format and file commands: the toolbars "Стандартное
// редактирование", "Расширенное редактирование", "Форматирование" and "Операции с файлами",
// and the menus "Правка" and "Файлы". They act on the window's active control: before a
// command runs, and on idle (at most every 150 ms while the program is active), the active
// control is written into every toolbar and into the menu bar's actor (MainMenu, a toolbar
// that is never shown and holds the menus' items), then the command of TMenuHost runs with
// the clicked item as sender and finds that control through its toolbar.
//
// The back and forward buttons walk the filling history of the window's main list; their
// drop-downs list up to 20 fillings each way.
//
// Embedding: `auto* commands = new TKXEditCommands(menuHost, window)`; add its toolbars
// (Toolbars()), its menus (EditMenu(), FilesMenu()) and AttachMainList(list) for the history.
//
// Thread rules: main thread only.

#include "mainwindow/commands/KXItemStateRules.h"
#include "mainwindow/commands/KXMenuHost.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class TKXList;
class TKXListHistory;
class TKXToolbar;

class TKXEditCommands : public QObject
{
public:
    static constexpr int HistoryMenuMax = 20;

    TKXEditCommands(TMenuHost& host, QMainWindow* window);
    ~TKXEditCommands() override;

    // The control the commands act on: the focused control that shows catalogue items, else
    // what FallbackControl gives (the current tab's list).
    QWidget* ActiveControl() const;
    std::function<QWidget*()> FallbackControl;

    // Writes the active control into the toolbars and the menu bar's actor.
    void BindEditToolbars();
    // The update handlers, run after the Tag pass of their toolbars.
    void ListEditToolUpdateItemsState(QObject* sender);
    void StringFormatToolUpdateItemsState(QObject* sender);

    // "Сохранить выделение как список": the active control's selection written to a chosen
    // play-list file; the catalogue's play lists do not change. False when nothing was written.
    bool SaveSelectionAsPlayList();

    // The main list whose filling history back and forward walk (nil: none).
    void AttachMainList(TKXList* list);
    TKXListHistory* History() const { return FHistory; }
    // Rebuilds a history drop-down: the earlier (back) or later fillings, nearest first.
    void FillHistoryMenu(QMenu* menu, bool back);
    void MainListHistoryChange();

    QList<TKXToolbar*> Toolbars() const;
    TKXToolbar *MainMenu, *ListEditTool, *StringFormatTool, *FormatTollBar, *FileOperationToolBar;
    QMenu* EditMenu() const { return FEditMenu; }
    QMenu* FilesMenu() const { return FFilesMenu; }

    QAction *ListModeSwith, *aGoBack, *aGoForward, *aPlayListUndo, *aPlayListRedo;
    QAction *lpListEditTogle = nullptr, *lpDelFromList = nullptr, *ListModeTogle = nullptr;
    QAction *FindTool = nullptr, *FNToTag = nullptr, *mmFnToTag = nullptr, *mmFindReplace = nullptr;
    QAction *RegChangeSubmenu = nullptr, *mmRegChangeSubmenu = nullptr, *FilterSelTool = nullptr,
            *FilterSel = nullptr;

private:
    using TCommand = std::function<void(QObject* sender)>;
    QAction* Item(QWidget* holder, const QString& caption, const QString& icon, const QString& shortcut, int tag,
                  TCommand command, bool windowShortcut = true);
    QMenu* Submenu(QWidget* holder, const QString& caption, const QString& icon, int tag);
    // A menu of the menu bar, whose items act through MainMenu.
    QMenu* MenuBarMenu(const QString& caption, const QString& name);
    // A host command run after the toolbars were pointed at the active control.
    TCommand Bound(TMenuHost::THandler handler);
    void RenameSelection(QObject* sender);
    void BuildActions();
    void BuildToolbars();
    void BuildEditMenu();
    void BuildFilesMenu();
    void AddTagWriteItems(QMenu* menu, bool toolbarItems);
    void ApplyRenames();
    void IdleBind();
    QWidget* Owner() const;

    TMenuHost& FHost;
    QMainWindow* FWindow;
    QMenu* FEditMenu = nullptr;
    QMenu* FFilesMenu = nullptr;
    QPointer<TKXList> FMainList;
    TKXListHistory* FHistory = nullptr;
    QTimer FIdle;
    bool FBinding = false;
    QPointer<QWidget> FBoundControl;
    TKXTargetFacts FBoundFacts;
};
