/*
 * Builds the edit toolbars and the edit and file menus of the main window and keeps their items in
 * step with the control the user works in. A timer and the commands that act on a control call
 * BindEditToolbars, which finds that control, reads its facts once and hands it to the hidden menu
 * toolbar and the visible ones. Commands made by Bound then go to the menu host, while a few act
 * here directly. The main list's filling history is held apart from this binding: it drives the
 * back and forward actions and their menus.
 */
#include "mainwindow/commands/KXEditCommands.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "controls/KXIconTheme.h"
#include "filework/ui/FileOpThreadStatus.h"
#include "filework/ui/KXPendingRenames.h"
#include "filework/ui/MoveCopyDlg.h"
#include "filework/ui/RenameDialog.h"
#include "mainwindow/commands/KXControlTargets.h"
#include "mainwindow/commands/KXMenuHost.h"
#include "mainwindow/commands/KXMenus.h"
#include "util/KXQuestions.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/list/KXListHistory.h"
#include "views/tree/ui/KXTreeView.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>

// The order matters: the toolbars exist first because menus and items are put on them,
// BuildActions makes the actions that the later builders place, and the first binding comes last.
TKXEditCommands::TKXEditCommands(TMenuHost& host, QMainWindow* window)
    : QObject(window), FHost(host), FWindow(window)
{
    setObjectName(QStringLiteral("EditCommands"));
    const auto toolbar = [this](const QString& title, const QString& name) {
        auto* bar = new TKXToolbar(title, FWindow);
        bar->setObjectName(name);
        bar->DataSet = &FHost.Document();
        // The cached facts count only inside BindEditToolbars, while FBinding is set. At other
        // times the selection may have changed since the last binding, so the control is read
        // anew.
        bar->FactsOf = [this](QWidget* control) {
            // One binding reads the control once for all the toolbars.
            if (FBinding && control == FBoundControl)
                return FBoundFacts;
            return ::FactsOf(control);
        };
        return bar;
    };
    MainMenu = toolbar(QStringLiteral("Главное меню"), QStringLiteral("MainMenu"));
    MainMenu->hide(); // the actor of the menu bar's items: the menu bar shows them
    ListEditTool = toolbar(QStringLiteral("Стандартное редактирование"), QStringLiteral("ListEditTool"));
    StringFormatTool = toolbar(QStringLiteral("Расширенное редактирование"), QStringLiteral("StringFormatTool"));
    FormatTollBar = toolbar(QStringLiteral("Форматирование"), QStringLiteral("FormatTollBar"));
    FileOperationToolBar = toolbar(QStringLiteral("Операции с файлами"), QStringLiteral("FileOperationToolBar"));
    // The hidden menu toolbar and ListEditTool share one handler, which tells them apart by its
    // sender.
    MainMenu->OnUpdateItemsState = [this](QObject* sender) { ListEditToolUpdateItemsState(sender); };
    ListEditTool->OnUpdateItemsState = MainMenu->OnUpdateItemsState;
    StringFormatTool->OnUpdateItemsState = [this](QObject* sender) { StringFormatToolUpdateItemsState(sender); };
    BuildActions();
    BuildToolbars();
    BuildEditMenu();
    BuildFilesMenu();
    // The update handlers dereference items from the toolbars and from the edit menu, such as
    // FilterSelTool and FilterSel, so no binding may happen before all the builders have run.
    BindEditToolbars(); // no control yet: the items start disabled
    // At 150 ms the states follow focus and selection within about a sixth of a second, at a cost
    // of at most six or seven bindings a second.
    FIdle.setInterval(150);
    connect(&FIdle, &QTimer::timeout, this, &TKXEditCommands::IdleBind);
    FIdle.start();
}

TKXEditCommands::~TKXEditCommands()
{
    // The history is a child of this object and dies with it, so the list must let go of it first.
    // A list that has since been given another history is left alone.
    if (FMainList && FMainList->FillHistory() == FHistory)
        FMainList->SetFillHistory(nullptr);
}

QList<TKXToolbar*> TKXEditCommands::Toolbars() const
{
    // MainMenu is left out, so code that binds every bar must handle it separately, as
    // BindEditToolbars does.
    return {ListEditTool, StringFormatTool, FormatTollBar, FileOperationToolBar};
}

QWidget* TKXEditCommands::Owner() const { return FWindow; }

// The focus counts only inside this window; with the focus in a dialog, or nowhere, the fallback
// decides. The search goes up through the parents, so an editor inside a list yields the list. A
// tab strip also answers for items, but it is refused here and the fallback is used in its place.
QWidget* TKXEditCommands::ActiveControl() const
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == FWindow)
        if (QWidget* control = ItemsControlAt(focus); control && !qobject_cast<QTabWidget*>(control))
            return control;
    return FallbackControl ? FallbackControl() : nullptr;
}

// Makes the active control the target of all the bars. Its facts are read once and then served
// from FBoundFacts to each bar that asks during the loop, five bars in all. Commands call this
// before they act, because the last timer tick may be older than the latest click.
void TKXEditCommands::BindEditToolbars()
{
    QWidget* control = ActiveControl();
    FBoundControl = control;
    FBoundFacts = ::FactsOf(control);
    // Raised only after both the control and its facts are stored, since the bars' FactsOf trusts
    // them from here until the flag drops.
    FBinding = true;
    MainMenu->SetKXControl(control);
    for (TKXToolbar* bar : Toolbars())
        bar->SetKXControl(control);
    FBinding = false;
}

// Skips the work while the application is in the background. Commands lose nothing by that, as
// they bind for themselves.
void TKXEditCommands::IdleBind()
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        BindEditToolbars();
}

// Makes an action owned by holder, puts it there and returns it so that the caller can name it.
// The tag picks the rule by which the toolbar passes set its state. With an empty command nothing
// is connected, and an empty icon or shortcut is left unset.
QAction* TKXEditCommands::Item(QWidget* holder, const QString& caption, const QString& icon, const QString& shortcut,
                               int tag, TCommand command, bool windowShortcut)
{
    auto* item = new QAction(caption, holder);
    if (!icon.isEmpty())
        item->setIcon(ThemeIcon(icon));
    if (!shortcut.isEmpty()) {
        // Qt runs neither of two enabled actions that claim the same key in one window. Ctrl+Z,
        // for example, sits on both ListUndo and lpPlayListUndo, so the toolbar's copy answers
        // only while the toolbar itself has the focus.
        item->setShortcut(QKeySequence(shortcut));
        // One key, one command: the toolbars show their keys and leave them to the menus.
        item->setShortcutContext(windowShortcut ? Qt::WindowShortcut : Qt::WidgetShortcut);
    }
    SetItemTag(item, tag);
    holder->addAction(item);
    if (command)
        connect(item, &QAction::triggered, this, [command, item] { command(item); });
    return item;
}

// Tag and icon matter on the menu's own action, because that is what stands on the holder and gets
// enabled or disabled. The menu itself is returned for the caller to fill, at once or when it is
// about to show.
QMenu* TKXEditCommands::Submenu(QWidget* holder, const QString& caption, const QString& icon, int tag)
{
    auto* menu = new QMenu(caption, holder);
    if (!icon.isEmpty())
        menu->setIcon(ThemeIcon(icon));
    SetItemTag(menu->menuAction(), tag);
    holder->addAction(menu->menuAction());
    return menu;
}

namespace {

// A Tag that no pass reads: the item's own handler sets its state.
constexpr int NoRule = -1;

// Gives nil for nil as well as for a tree or any other control, so handlers can pass
// ActiveControl() straight in and test just the result.
TKXList* ListAt(QWidget* control) { return qobject_cast<TKXList*>(control); }

} // namespace

// Wraps a host handler so that the bars point at the current control before it runs. Without the
// binding, a command given by key right after a focus change could still reach the control of the
// last timer tick. The sender is passed on for the host to find its target by.
TKXEditCommands::TCommand TKXEditCommands::Bound(TMenuHost::THandler handler)
{
    return [this, handler](QObject* sender) {
        BindEditToolbars();
        FHost.Run(handler, sender);
    };
}

// The menu's action goes on the hidden toolbar, which is also named as the menu's actor. Commands
// from the menu bar thus work on the control that BindEditToolbars gave to MainMenu.
QMenu* TKXEditCommands::MenuBarMenu(const QString& caption, const QString& name)
{
    auto* menu = new QMenu(caption, FWindow);
    menu->setObjectName(name);
    SetMenuActor(menu, MainMenu);
    MainMenu->addAction(menu->menuAction());
    return menu;
}

// Serves both the toolbar button and the files menu item. It is not wrapped by Bound, so it binds
// for itself before asking for the sender's target. The file work comes from the target's own
// database, which need not be the one of the host's document.
void TKXEditCommands::RenameSelection(QObject* sender)
{
    BindEditToolbars();
    IKXControlWithDBItems* target = FHost.QueryKXControlInterface(sender);
    if (!target || !target->GetDataSet())
        return;
    ShowRenameDialog(FWindow, FHost.FileWorkFor(target->GetDataSet()->DataBase()), target->GetSelectedItems());
}

// Makes the actions that belong to no single menu or toolbar. The editing switch is placed on both
// StringFormatTool and the edit menu as one object, so its check mark and state agree in both.
void TKXEditCommands::BuildActions()
{
    ListModeSwith = new QAction(ThemeIcon(QStringLiteral("document-edit")), QStringLiteral("Редактировать список"), this);
    ListModeSwith->setToolTip(QStringLiteral("Разрешить редактирование списка"));
    ListModeSwith->setCheckable(true);
    ListModeSwith->setShortcut(QKeySequence(QStringLiteral("F2")));
    SetItemTag(ListModeSwith, 4);
    // The click has already flipped the check mark, but the new mode is worked out from the list:
    // wmEditor becomes wmPlayList, any other mode becomes wmEditor. The second binding then sets
    // the mark from the real mode, which also takes it back when no list was active.
    connect(ListModeSwith, &QAction::triggered, this, [this] {
        BindEditToolbars();
        if (TKXList* list = ListAt(ActiveControl()))
            list->SetWorkMode(list->WorkMode() == wmEditor ? wmPlayList : wmEditor);
        BindEditToolbars();
    });
    // Three names for one action: a state set through ListModeTogle shows on every one of them.
    ListModeTogle = ListModeSwith;
    lpListEditTogle = ListModeSwith;

    aGoBack = new QAction(ThemeIcon(QStringLiteral("go-previous")), QStringLiteral("Назад"), this);
    aGoForward = new QAction(ThemeIcon(QStringLiteral("go-next")), QStringLiteral("Вперёд"), this);
    // The copy "back = back" is needed because C++17 lambdas cannot capture a structured binding
    // by name. Both actions start disabled and test FHistory when clicked, as the history is not
    // made until AttachMainList is first called.
    for (auto [action, back] : {std::pair{aGoBack, true}, std::pair{aGoForward, false}}) {
        SetItemTag(action, NoRule); // the history decides, not the toolbar's pass
        auto* menu = new QMenu(FWindow);
        action->setMenu(menu);
        action->setEnabled(false);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, back = back] { FillHistoryMenu(menu, back); });
        connect(action, &QAction::triggered, this, [this, back = back] {
            if (!FHistory)
                return;
            if (back)
                FHistory->GoPrev();
            else
                FHistory->GoNext();
        });
    }
    aPlayListUndo = new QAction(ThemeIcon(QStringLiteral("edit-undo")), QStringLiteral("Отменить"), this);
    aPlayListUndo->setToolTip(QStringLiteral("Отменить внесённые изменения"));
    aPlayListRedo = new QAction(ThemeIcon(QStringLiteral("edit-redo")), QStringLiteral("Вернуть"), this);
    aPlayListRedo->setToolTip(QStringLiteral("Вернуть внесённые изменения"));
    // These two act on the main list whatever has the focus, unlike the Ctrl+Z and Shift+Ctrl+Z
    // items, which go through the host to the bound control.
    connect(aPlayListUndo, &QAction::triggered, this, [this] {
        if (FMainList)
            FMainList->cbUndo();
    });
    connect(aPlayListRedo, &QAction::triggered, this, [this] {
        if (FMainList)
            FMainList->cbRedo();
    });
}

// Fills the tag-writing submenu of either the toolbar or the edit menu. F10 and Shift+F10 appear
// in both, but with toolbarItems set they are only shown, and the edit menu's items keep the
// working keys.
void TKXEditCommands::AddTagWriteItems(QMenu* menu, bool toolbarItems)
{
    const auto run = [this](TMenuHost::THandler handler) { return Bound(handler); };
    QAction* changed = Item(menu, QStringLiteral("Записать теги в измененные файлы"), QStringLiteral("document-save"),
                            QStringLiteral("F10"), 3, run(&TMenuHost::_WriteTag_ChangedOnly), !toolbarItems);
    // Bold marks the default: a click on the toolbar's own button runs this same command.
    QFont bold = changed->font();
    bold.setBold(true);
    changed->setFont(bold);
    Item(menu, QStringLiteral("Записать теги в выделенные файлы"), QStringLiteral("document-save-as"),
         QStringLiteral("Shift+F10"), 0, run(&TMenuHost::_WriteTag), !toolbarItems);
    Item(menu, QStringLiteral("Записать теги во все редактируемые файлы"), QStringLiteral("document-save-all"), {}, 0,
         run(&TMenuHost::_WriteTag_ChangedOnly_FullDB));
}

// Places the shared actions and makes the toolbar's own copies of commands that the menus also
// offer. A copy carries the same tag as its menu twin, for example 22 for undo and 23 for redo in
// both places, so the two are enabled by the same rule.
void TKXEditCommands::BuildToolbars()
{
    const auto run = [this](TMenuHost::THandler handler) { return Bound(handler); };
    // --- ListEditTool ---
    TKXToolbar* bar = ListEditTool;
    bar->addAction(aGoBack);
    bar->addAction(aGoForward);
    bar->addSeparator();
    Item(bar, QStringLiteral("Отменить"), QStringLiteral("edit-undo"), QStringLiteral("Ctrl+Z"), 22,
         run(&TMenuHost::_PlayListUndo), false)->setObjectName(QStringLiteral("ListUndo"));
    Item(bar, QStringLiteral("Вернуть"), QStringLiteral("edit-redo"), QStringLiteral("Shift+Ctrl+Z"), 23,
         run(&TMenuHost::_PlayListRedo), false)->setObjectName(QStringLiteral("ListRedo"));
    Item(bar, QStringLiteral("Вырезать"), QStringLiteral("edit-cut"), QStringLiteral("Ctrl+X"), 26,
         run(&TMenuHost::_Cut), false)->setObjectName(QStringLiteral("ListCrop"));
    Item(bar, QStringLiteral("Копировать"), QStringLiteral("edit-copy"), QStringLiteral("Ctrl+C"), 24,
         run(&TMenuHost::_Copy), false)->setObjectName(QStringLiteral("ListCopy"));
    Item(bar, QStringLiteral("Вставить"), QStringLiteral("edit-paste"), QStringLiteral("Ctrl+V"), 25,
         run(&TMenuHost::_Paste), false)->setObjectName(QStringLiteral("ListPaste"));

    // --- StringFormatTool ---
    bar = StringFormatTool;
    // Handled here and not through the host, since the search belongs to the list itself.
    FindTool = Item(bar, QStringLiteral("Найти"), QStringLiteral("edit-find"), QStringLiteral("Ctrl+F"), 41,
                    [this](QObject*) {
                        BindEditToolbars();
                        if (TKXList* list = ListAt(ActiveControl()))
                            list->DoFind();
                    },
                    false);
    QMenu* filterSel = Submenu(bar, QStringLiteral("Выделить по фильтру"), QStringLiteral("view-filter"), 0);
    filterSel->setObjectName(QStringLiteral("FilterSelTool"));
    FilterSelTool = filterSel->menuAction();
    // Replaces the 0 given to Submenu, so that no pass overrules ListEditToolUpdateItemsState,
    // which sets this item.
    SetItemTag(FilterSelTool, NoRule); // follows the editing mode's item
    Item(bar, QStringLiteral("Перечитать теги"), QStringLiteral("view-refresh"), QStringLiteral("Shift+Ctrl+R"), 1,
         run(&TMenuHost::_SelTagReread), false);
    bar->addAction(ListModeSwith);
    Item(bar, QStringLiteral("Найти и заменить"), QStringLiteral("edit-find-replace"), QStringLiteral("Ctrl+R"), 42,
         run(&TMenuHost::_StrReplace), false)->setObjectName(QStringLiteral("ReplaceTool"));
    Item(bar, QStringLiteral("Обложка альбома"), QStringLiteral("view-preview"), {}, 43, run(&TMenuHost::_AlbumArtEdit))
        ->setObjectName(QStringLiteral("AlbumArtEdit"));
    QMenu* fnToTag = Submenu(bar, QStringLiteral("Получить тег используя шаблон"), QStringLiteral("tag"), 1);
    FNToTag = fnToTag->menuAction();
    FNToTag->setShortcut(QKeySequence(QStringLiteral("F11")));
    FNToTag->setShortcutContext(Qt::WidgetShortcut);
    // A submenu's action does not come from Item, so its click is connected by hand. The action
    // itself is given as the sender, as Item would do for an ordinary command.
    connect(FNToTag, &QAction::triggered, this, [this, run] { run(&TMenuHost::_FNToTagDialogExec)(FNToTag); });
    // The templates are filled in at each opening, after binding, so that a chosen template
    // applies to the control that is active now.
    connect(fnToTag, &QMenu::aboutToShow, this, [this, fnToTag] {
        BindEditToolbars();
        FHost.FillTagFormatSubmenu(fnToTag, true, &TMenuHost::_AplyFNToTag);
    });
    Item(bar, QStringLiteral("Автоматически заполнить поля базы"), QStringLiteral("tools-wizard"), {}, 44,
         run(&TMenuHost::_DoShowAutoFillDlg))->setObjectName(QStringLiteral("AutoFillTool"));
    QMenu* writeTag = Submenu(bar, QStringLiteral("Записать теги"), QStringLiteral("document-save"), 0);
    writeTag->setObjectName(QStringLiteral("mtWriteTag"));
    // The keys stay with the edit menu's set of the same items.
    AddTagWriteItems(writeTag, true);
    connect(writeTag->menuAction(), &QAction::triggered, this,
            [this, run, writeTag] { run(&TMenuHost::_WriteTag_ChangedOnly)(writeTag->menuAction()); });

    // --- FormatTollBar ---
    bar = FormatTollBar;
    QMenu* regChange = Submenu(bar, QStringLiteral("Изменить написание"), QStringLiteral("format-text-uppercase"), 38);
    RegChangeSubmenu = regChange->menuAction();
    RegChangeSubmenu->setShortcut(QKeySequence(QStringLiteral("Shift+F2")));
    FHost.BuildCaseSubmenu(regChange, &TMenuHost::_ChangeReg);
    // The host builds the same case items, keys included, for the edit menu too. Narrowing the
    // keys here leaves them to that menu and avoids an ambiguous shortcut.
    for (QAction* item : regChange->actions())
        item->setShortcutContext(Qt::WidgetShortcut);
    connect(RegChangeSubmenu, &QAction::triggered, this, [this, run] { run(&TMenuHost::_ShowWriteTupeDlg)(RegChangeSubmenu); });
    // The case items run through the host; the toolbar needs its control first.
    connect(regChange, &QMenu::aboutToShow, this, &TKXEditCommands::BindEditToolbars);
    Item(bar, QStringLiteral("Обрезать строки"), QStringLiteral("format-remove-node"), {}, 38,
         run(&TMenuHost::_CutStrings))->setObjectName(QStringLiteral("StringCutTool"));
    Item(bar, QStringLiteral("Поменять поля местами"), QStringLiteral("exchange-positions"), {}, 39,
         run(&TMenuHost::_FieldsSwith))->setObjectName(QStringLiteral("FieldSwithTool"));
    Item(bar, QStringLiteral("Специальная вставка"), QStringLiteral("edit-paste-in-place"), {}, 38,
         run(&TMenuHost::_DoShowFmtPasteDlg))->setObjectName(QStringLiteral("FmtPaste"));

    // --- FileOperationToolBar ---
    bar = FileOperationToolBar;
    // The working Shift+Del belongs to lpFullDel in the files menu; here the key is just
    // displayed.
    QAction* del = Item(bar, QStringLiteral("Удалить"), QStringLiteral("edit-delete"), QStringLiteral("Shift+Del"), 1,
                        run(&TMenuHost::_DeleteFromDrive), false);
    del->setObjectName(QStringLiteral("DeleteFromDriveBtn"));
    del->setToolTip(QStringLiteral("Удалить выделенные файлы с диска"));
    Item(bar, QStringLiteral("Переместить"), QStringLiteral("edit-cut"), {}, 1, run(&TMenuHost::_MoveDlg))
        ->setObjectName(QStringLiteral("MoveFilesBtn"));
    Item(bar, QStringLiteral("Копировать"), QStringLiteral("edit-copy"), {}, 1, run(&TMenuHost::_CopyDlg))
        ->setObjectName(QStringLiteral("CopyFilesBtn"));
    QAction* rename = Item(bar, QStringLiteral("Пререименовать по шаблону"), QStringLiteral("edit-rename"), {}, 1,
                           [this](QObject* sender) { RenameSelection(sender); });
    rename->setObjectName(QStringLiteral("RenameFilesBtn"));
    rename->setToolTip(QStringLiteral("Переименовать выделенные файлы"));
    // Needs no binding, because the pending renames belong to the document's database and not to a
    // control.
    Item(bar, QStringLiteral("Выполнить переименование измененных  файлов"), QStringLiteral("document-save"), {}, 0,
         [this](QObject*) { ApplyRenames(); })->setObjectName(QStringLiteral("ApplyRename"));
    Item(bar, QStringLiteral("Проводник"), QStringLiteral("system-file-manager"), {}, 1, run(&TMenuHost::_BroviseFolder));
}

// The items here hold the window-wide keys that the toolbar copies merely display. BuildActions
// must have run before, as the editing switch is placed first.
void TKXEditCommands::BuildEditMenu()
{
    const auto run = [this](TMenuHost::THandler handler) { return Bound(handler); };
    FEditMenu = MenuBarMenu(QStringLiteral("Правка"), QStringLiteral("mmEdit"));
    QMenu* m = FEditMenu;
    m->addAction(ListModeSwith);
    m->addSeparator();
    Item(m, QStringLiteral("Отменить правку списка"), QStringLiteral("edit-undo"), QStringLiteral("Ctrl+Z"), 22,
         run(&TMenuHost::_PlayListUndo))->setObjectName(QStringLiteral("lpPlayListUndo"));
    Item(m, QStringLiteral("Вернуть правку списка"), QStringLiteral("edit-redo"), QStringLiteral("Shift+Ctrl+Z"), 23,
         run(&TMenuHost::_PlayListRedo))->setObjectName(QStringLiteral("lpPlayListRedo"));
    m->addSeparator();
    Item(m, QStringLiteral("Вырезать"), QStringLiteral("edit-cut"), QStringLiteral("Ctrl+X"), 26, run(&TMenuHost::_Cut))
        ->setObjectName(QStringLiteral("lpCut"));
    Item(m, QStringLiteral("Копировать"), QStringLiteral("edit-copy"), QStringLiteral("Ctrl+C"), 24, run(&TMenuHost::_Copy))
        ->setObjectName(QStringLiteral("lpCopy"));
    Item(m, QStringLiteral("Вставить"), QStringLiteral("edit-paste"), QStringLiteral("Ctrl+V"), 25, run(&TMenuHost::_Paste))
        ->setObjectName(QStringLiteral("lpPaste"));
    // Kept in a member because ListEditToolUpdateItemsState enables it for lists alone.
    lpDelFromList = Item(m, QStringLiteral("Удалить"), QStringLiteral("list-remove"), QStringLiteral("Del"), 1,
                         run(&TMenuHost::_DeleteFromList));
    lpDelFromList->setObjectName(QStringLiteral("lpDelFromList"));
    m->addSeparator();
    Item(m, QStringLiteral("Выделить все"), QStringLiteral("edit-select-all"), QStringLiteral("Ctrl+A"), 3,
         run(&TMenuHost::_SelAll))->setObjectName(QStringLiteral("lpSelAll"));
    // Ctrl+W closes the page tab in this window, so this item goes without its key.
    Item(m, QStringLiteral("Выделить все помеченые"), QStringLiteral("flag"), {}, 0, [this](QObject*) {
        BindEditToolbars();
        if (TKXList* list = ListAt(ActiveControl()))
            list->SelForUserFlag();
    });
    QMenu* filterSel = Submenu(m, QStringLiteral("Выделить по фильтру"), QStringLiteral("view-filter"), 0);
    filterSel->setObjectName(QStringLiteral("FilterSel"));
    FilterSel = filterSel->menuAction();
    // As with the toolbar's filter item, the state follows the editing switch and not a tag rule.
    SetItemTag(FilterSel, NoRule);
    Item(m, QStringLiteral("Инвертировать выделение"), QStringLiteral("edit-select-invert"), {}, 3,
         run(&TMenuHost::_InvertSelection))->setObjectName(QStringLiteral("lpInvertSel"));
    Item(m, QStringLiteral("Оставить только выделенные"), QStringLiteral("edit-select"), {}, 4,
         run(&TMenuHost::_CropSelection))->setObjectName(QStringLiteral("CropSelection"));
    m->addSeparator();
    QMenu* regChange = Submenu(m, QStringLiteral("Изменить регистр"), QStringLiteral("format-text-uppercase"), 1);
    regChange->setObjectName(QStringLiteral("mmRegChangeSubmenu"));
    mmRegChangeSubmenu = regChange->menuAction();
    FHost.BuildCaseSubmenu(regChange, &TMenuHost::_ChangeReg);
    // The item is found by its key, so the order of the case items does not matter. The toolbar's
    // copy may keep Ctrl+W, since its context is the toolbar alone.
    for (QAction* item : regChange->actions())
        if (item->shortcut() == QKeySequence(QStringLiteral("Ctrl+W")))
            item->setShortcut(QKeySequence()); // the page tab's key
    connect(regChange, &QMenu::aboutToShow, this, &TKXEditCommands::BindEditToolbars);
    mmFindReplace = Item(m, QStringLiteral("Найти и заменить"), QStringLiteral("edit-find-replace"), {}, 1, nullptr);
    mmFindReplace->setObjectName(QStringLiteral("mmFindReplace"));
    QMenu* fnToTag = Submenu(m, QStringLiteral("Получить тег используя шаблон"), QStringLiteral("tag"), 1);
    fnToTag->setObjectName(QStringLiteral("mmFnToTag"));
    mmFnToTag = fnToTag->menuAction();
    // Rebuilt at every opening. The menu is cleared here because the dialog item has to stand
    // above the templates; without the clearing, each opening would add another set below the
    // last.
    connect(fnToTag, &QMenu::aboutToShow, this, [this, fnToTag, run] {
        BindEditToolbars();
        fnToTag->clear();
        Item(fnToTag, QStringLiteral("Задать шаблон"), QStringLiteral("document-edit"), {}, 0,
             run(&TMenuHost::_FNToTagDialogExec));
        fnToTag->addSeparator();
        FHost.FillTagFormatSubmenu(fnToTag, false, &TMenuHost::_AplyFNToTag);
    });
    Item(m, QStringLiteral("Автоматически заполнить поля базы"), QStringLiteral("tools-wizard"), {}, 44,
         run(&TMenuHost::_DoShowAutoFillDlg))->setObjectName(QStringLiteral("AutoFillmi"));
    m->addSeparator();
    QMenu* writeTag = Submenu(m, QStringLiteral("Записать теги"), QStringLiteral("document-save"), 0);
    AddTagWriteItems(writeTag, false);
    Item(m, QStringLiteral("Перечитать теги"), QStringLiteral("view-refresh"), QStringLiteral("Shift+Ctrl+R"), 1,
         run(&TMenuHost::_SelTagReread))->setObjectName(QStringLiteral("lpTagReread"));
}

// Del, Shift+Del and Ctrl+Del remove from the list, the drive and the database. The first is in
// the edit menu, the other two are here, so a change of keys has to keep all three apart.
void TKXEditCommands::BuildFilesMenu()
{
    const auto run = [this](TMenuHost::THandler handler) { return Bound(handler); };
    FFilesMenu = MenuBarMenu(QStringLiteral("Файлы"), QStringLiteral("mmFiles"));
    QMenu* m = FFilesMenu;
    Item(m, QStringLiteral("Проводник"), QStringLiteral("system-file-manager"), {}, 2, run(&TMenuHost::_BroviseFolder));
    // Uses the document's database and no selection, so it runs without a binding.
    Item(m, QStringLiteral("Параметры перетаскивания"), QStringLiteral("configure"), {}, 0, [this](QObject*) {
        ShowMoveCopyDefaults(FHost.FileWorkFor(FHost.Document().DataBase()), FWindow);
    });
    m->addSeparator();
    Item(m, QStringLiteral("Удалить с диска"), QStringLiteral("edit-delete"), QStringLiteral("Shift+Del"), 1,
         run(&TMenuHost::_DeleteFromDrive))->setObjectName(QStringLiteral("lpFullDel"));
    Item(m, QStringLiteral("Переместить"), QStringLiteral("edit-cut"), {}, 1, run(&TMenuHost::_MoveDlg));
    Item(m, QStringLiteral("Копировать"), QStringLiteral("edit-copy"), {}, 1, run(&TMenuHost::_CopyDlg));
    Item(m, QStringLiteral("Пререименовать по шаблону"), QStringLiteral("edit-rename"), {}, 1, [this](QObject* sender) { RenameSelection(sender); });
    Item(m, QStringLiteral("Выполнить переименование измененных  файлов"), QStringLiteral("document-save"), {}, 0,
         [this](QObject*) { ApplyRenames(); });
    m->addSeparator();
    Item(m, QStringLiteral("Удалить из базы  данных"), QStringLiteral("edit-delete-remove"), QStringLiteral("Ctrl+Del"), 1,
         run(&TMenuHost::_DeleteFromBase))->setObjectName(QStringLiteral("aDeleteBase"));
}

// Reads the active control directly, so it needs neither a sender nor a binding. The answer is
// false when no control shows items, when there is no data set behind it or when the file dialog
// is cancelled; otherwise it is the result of the save.
bool TKXEditCommands::SaveSelectionAsPlayList()
{
    IKXControlWithDBItems* target = ControlItems(ActiveControl());
    if (!target || !target->GetDataSet())
        return false;
    TKXFileQuery query;
    query.Caption = QStringLiteral("Сохранить выделение как список");
    query.Filter = QStringLiteral("Списки воспроизведения (*.m3u *.aimppl)");
    query.Save = true;
    // The selection is read after this dialog closes, and just the first chosen name is used.
    const QStringList chosen = Questions().ChooseFiles(query);
    if (chosen.isEmpty())
        return false;
    // A list of no collection: it follows deletions while it lives and is gone afterwards.
    TCustomDBPlayList selection(&target->GetDataSet()->DataBase(), idumDelete, nullptr, target->GetSelectedItems());
    return selection._SaveAsM3U(chosen.front(), FWindow, true);
}

// Works on what PendingRenames finds in the document's database, whatever is selected. With
// nothing pending it returns before any progress is shown.
void TKXEditCommands::ApplyRenames()
{
    TKXDataBase& db = FHost.Document().DataBase();
    const TPendingRenames renames = PendingRenames(db);
    if (renames.Items.empty())
        return;
    ProcessFilesWithProgress(renames.Items, db, renames.NewPaths, mfoRename, true);
}

// --- the update handlers ---

void TKXEditCommands::ListEditToolUpdateItemsState(QObject* sender)
{
    // The list comes from the sending bar, so a sender that is no toolbar, or a bar bound to a
    // tree or to nothing, leaves the items disabled and the switch unchecked.
    auto* bar = dynamic_cast<TKXToolbar*>(sender);
    TKXList* list = bar ? ListAt(bar->KXControl()) : nullptr;
    ListModeTogle->setEnabled(list != nullptr);
    // Both filter items copy the state just set on the switch, so this must come after it.
    FilterSelTool->setEnabled(ListModeTogle->isEnabled());
    FilterSel->setEnabled(ListModeTogle->isEnabled());
    // Setting the mark from code emits toggled but not triggered, so the mode-changing handler
    // does not run and cannot loop back here.
    ListModeTogle->setChecked(list && list->WorkMode() == wmEditor);
    lpDelFromList->setEnabled(ListAt(ActiveControl()) != nullptr);
}

// Separates what needs a list from what needs a list in editing mode. A list in wmPlayList with
// three selected rows enables FNToTag but not RegChangeSubmenu; with no row selected FNToTag goes
// off too, while mmFnToTag stays on.
void TKXEditCommands::StringFormatToolUpdateItemsState(QObject*)
{
    QWidget* control = ActiveControl();
    TKXList* list = ListAt(control);
    const bool editor = list && list->WorkMode() == wmEditor;
    FindTool->setEnabled(list || qobject_cast<TKXTreeView*>(control));
    FNToTag->setEnabled(list && list->GetSelCount() > 0);
    ListModeTogle->setEnabled(list != nullptr);
    RegChangeSubmenu->setEnabled(editor);
    mmRegChangeSubmenu->setEnabled(editor);
    mmFindReplace->setEnabled(editor);
    mmFnToTag->setEnabled(list != nullptr);
}

// --- the filling history ---

void TKXEditCommands::AttachMainList(TKXList* list)
{
    // Takes the history from the former list, unless that list already uses another one, so that
    // two lists never write into the same history. Passing nil merely detaches.
    if (FMainList && FMainList->FillHistory() == FHistory)
        FMainList->SetFillHistory(nullptr);
    FMainList = list;
    // Made once and kept for every list attached later, holding at most 100 entries. This object
    // owns it, which is why the destructor has to detach the list.
    if (!FHistory) {
        FHistory = new TKXListHistory(this);
        FHistory->SetMaxHistoryCount(100);
        FHistory->OnChange = [this](TKXListHistory*) { MainListHistoryChange(); };
    }
    if (list)
        list->SetFillHistory(FHistory);
    // Called even when the history itself did not change, because the undo and redo states depend
    // on which list is attached.
    MainListHistoryChange();
}

// Runs on each history change and after a list is attached. The four actions set here are outside
// the toolbar passes, so this is what keeps their states right.
void TKXEditCommands::MainListHistoryChange()
{
    aGoBack->setEnabled(FHistory && FHistory->CanGoPrev());
    aGoForward->setEnabled(FHistory && FHistory->CanGoNext());
    aPlayListUndo->setEnabled(FMainList && FMainList->cbCanUndo());
    aPlayListRedo->setEnabled(FMainList && FMainList->cbCanRedo());
}

// Lists the entries on one side of the current one, nearest first. With the fourth of five
// current, the back menu shows the third, second and first, and the forward menu shows the fifth.
void TKXEditCommands::FillHistoryMenu(QMenu* menu, bool back)
{
    menu->clear();
    if (!FHistory)
        return;
    TListFillHistory& queue = FHistory->FillListHistory();
    // Walked by moving the current element and putting it back, with nobody told of the moves.
    const auto told = std::exchange(queue.OnChange, nullptr);
    const TListFillHistory::TDec start = queue.Current();
    std::vector<TListFillHistory::TDec> entries;
    // The size is tested first, so a full menu stops the walk without another move. Entries
    // without list data are stepped over and do not count towards HistoryMenuMax.
    while (int(entries.size()) < HistoryMenuMax && (back ? queue.GoPrev() : queue.GoNext())) {
        const TListFillHistoryData* data = TListFillHistory::DataOf(queue.Current());
        if (data && data->ListData)
            entries.push_back(queue.Current());
    }
    // The position goes back before the callback does, so the return is silent as well.
    queue.SetCurrent(start);
    queue.OnChange = told;
    for (TListFillHistory::TDec entry : entries) {
        // Safe to dereference without a test, as the walk kept only entries that have list data.
        const TPlayListHistoryData& state = *TListFillHistory::DataOf(entry)->ListData;
        QAction* item = menu->addAction(ThemeIcon(QStringLiteral("view-media-playlist")), state.Title);
        // The entry is captured by value, so a click jumps straight to it, however many steps away
        // it lies.
        connect(item, &QAction::triggered, this, [this, entry] {
            if (FHistory)
                FHistory->GoToItem(entry);
        });
    }
}
