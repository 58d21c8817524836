/*
 * Builds the main window's menus and ties their entries to the command objects and the host's
 * functions. The actions made here belong to the window under fixed object names, by which the
 * toolbar code finds those a menu has created; the database menu must therefore come before its
 * tools. Check marks and changing lists are refreshed when a menu is about to open, so they follow
 * the document's state. The target list is asked for at the click, not kept.
 */
#include "mainwindow/KXMainMenus.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "controls/KXIconTheme.h"
#include "filework/ui/CaseCheckCommand.h"
#include "filework/ui/FieldPrewiewDlg.h"
#include "filework/ui/KXUpdateStarters.h"
#include "filework/ui/UpdateChoiseDlg.h"
#include "mainwindow/KXFilterCommands.h"
#include "mainwindow/KXFilterMenus.h"
#include "mainwindow/KXMainMenuCommands.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"

#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// The window is the parent and deletes this object. The commands and filters are held by
// reference, so they must live as long as any item can still be triggered.
TKXMainMenus::TKXMainMenus(QMainWindow& window, TKXMainMenuCommands& commands, TKXFilterCommands& filters,
                           TKXMainMenuHost host)
    : QObject(&window), FWindow(window), FCommands(commands), FFilters(filters), FHost(std::move(host))
{
    setObjectName(QStringLiteral("MainMenus"));
}

QAction* TKXMainMenus::NewItem(const char* objectName, const QString& icon, const QString& caption)
{
    // The window has to be the direct parent, because Item searches only there. An empty icon name
    // skips the theme lookup and gives an item without a picture.
    auto* item = new QAction(icon.isEmpty() ? QIcon() : ThemeIcon(icon), caption, &FWindow);
    item->setObjectName(QString::fromLatin1(objectName));
    return item;
}

QAction* TKXMainMenus::Item(const QString& objectName) const
{
    // Nested widgets are not searched, so an action of the same name inside a panel is not picked
    // up. The result is null until the item has been made.
    return FWindow.findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

// The caller's file actions come first and its exit action last, with the commands made here
// between them. The submenu for recent files is created empty and handed back through the last
// parameter for the caller to fill.
QMenu* TKXMainMenus::AddDataBaseMenu(const QList<QAction*>& fileActions, const QList<QAction*>& saveOptions,
                                     QAction* exit, QMenu*& recent)
{
    QMenu* menu = FWindow.menuBar()->addMenu(QStringLiteral("База данных"));
    menu->setObjectName(QStringLiteral("mmDataBase"));
    menu->addActions(fileActions);
    recent = menu->addMenu(ThemeIcon(QStringLiteral("document-open-recent")), QStringLiteral("Последние файлы"));
    recent->setObjectName(QStringLiteral("FileHistory"));
    menu->addSeparator();

    QAction* update = NewItem("aDBAddFiles", QStringLiteral("list-add"), QStringLiteral("Обновление базы данных"));
    connect(update, &QAction::triggered, this, [this] { ShowUpdateChoiceDlg(&FCommands.Document(), &FWindow); });
    QAction* single = NewItem("TBXItem41", QStringLiteral("document-import"),
                              QStringLiteral("Добавить отдельные файлы в базу данных"));
    connect(single, &QAction::triggered, this, [this] { FCommands.AddSeparateFiles(); });
    QAction* favourites =
        NewItem("TBXSubmenuItem14", QStringLiteral("folder-favorites"), QStringLiteral("Прверить избранные каталоги"));
    connect(favourites, &QAction::triggered, this, [this] { FCommands.CheckFavourites(true); });
    QAction* editFavourites = NewItem("TBXItem56", QStringLiteral("bookmarks-organize"),
                                      QStringLiteral("Изменить список избранных каталогов"));
    editFavourites->setEnabled(false); // the favourite folders dialog is not there yet
    menu->addActions({update, single, favourites, editFavourites});
    menu->addSeparator();

    QAction* deadLinks =
        NewItem("aDBCheckFiles", QStringLiteral("edit-delete-shred"), QStringLiteral("Удалить неработающие ссылки"));
    connect(deadLinks, &QAction::triggered, this, [this] { StartDeadLinkCheck(&FCommands.Document()); });
    QAction* reread = NewItem("aDBFullTagReRead", QStringLiteral("view-refresh"),
                              QStringLiteral("Перечитать теги всех файлов"));
    connect(reread, &QAction::triggered, this, [this] { StartTagRead(&FCommands.Document(), {}); });
    QMenu* special = menu->addMenu(ThemeIcon(QStringLiteral("tools")), QStringLiteral("Специальное"));
    special->setObjectName(QStringLiteral("mmSpecial"));
    special->addActions({deadLinks, reread});
    // The document is handed over through functions instead of as a fixed pointer. The second one
    // needs its written return type, since the lambda would otherwise return a typed document
    // pointer.
    QAction* caseCheck = CreateCaseCheckAction(&FWindow, [this] { return &FCommands.Document(); },
                                               [this]() -> void* { return &FCommands.Document(); }, &FWindow);
    caseCheck->setObjectName(QStringLiteral("TBXItem90"));
    special->addAction(caseCheck);
    menu->addSeparator();

    QAction* relative = NewItem("RelPathes", QString(), QStringLiteral("Относительные пути к файлам"));
    relative->setCheckable(true);
    // triggered comes from a user's click and not from setChecked, so refreshing the mark below
    // does not write to the catalogue.
    connect(relative, &QAction::triggered, this, [this](bool checked) {
        FCommands.Document().DataBase().RelativeFileNames = checked;
    });
    menu->addActions(saveOptions);
    menu->addAction(relative);
    // The catalogue's value can change without this item, so the mark is read anew at each
    // opening.
    connect(menu, &QMenu::aboutToShow, this, [this, relative] { relative->setChecked(FCommands.RelativePaths()); });
    menu->addSeparator();
    menu->addAction(exit);
    return menu;
}

// Needs the items made by AddDataBaseMenu; before that, Item would find none of them. The toolbar
// shares those actions, so enabling or disabling one shows in both places.
void TKXMainMenus::AddDataBaseTools(QToolBar& toolbar)
{
    toolbar.addSeparator();
    toolbar.addAction(Item(QStringLiteral("aDBAddFiles")));
    auto* favourites = new QToolButton(&toolbar);
    favourites->setObjectName(QStringLiteral("FavouritesTool"));
    // As the default action it gives the button its icon and text, and a click runs the same check
    // as the menu entry. Only the arrow beside it opens the small menu, which belongs to the
    // button.
    favourites->setDefaultAction(Item(QStringLiteral("TBXSubmenuItem14")));
    favourites->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(favourites);
    menu->addAction(Item(QStringLiteral("TBXItem56")));
    favourites->setMenu(menu);
    toolbar.addWidget(favourites);
}

QMenu* TKXMainMenus::AddFindMenu()
{
    QMenu* menu = FWindow.menuBar()->addMenu(QStringLiteral("Поиск"));
    menu->setObjectName(QStringLiteral("mmSearch"));
    // Makes an item that calls the given TKXList method on whichever list is active at that
    // moment. An unset host function and a null list are treated alike: the command does nothing.
    const auto listCommand = [this](const char* objectName, const QString& icon, const QString& caption,
                                    const QKeySequence& key, void (TKXList::*command)()) {
        QAction* item = NewItem(objectName, icon, caption);
        item->setShortcut(key);
        connect(item, &QAction::triggered, this, [this, command] {
            if (TKXList* list = FHost.ActiveList ? FHost.ActiveList() : nullptr)
                (list->*command)();
        });
        return item;
    };
    menu->addAction(listCommand("mmFind", QStringLiteral("edit-find"), QStringLiteral("Найти "),
                                QKeySequence(QStringLiteral("Ctrl+F")), &TKXList::DoFind));
    menu->addAction(listCommand("mmReplace", QStringLiteral("edit-find-replace"), QStringLiteral("Заменить"),
                                QKeySequence(QStringLiteral("Ctrl+R")), &TKXList::DoFindReplace));
    QAction* next = NewItem("mmFindNext", QStringLiteral("go-down-search"), QStringLiteral("Найти далее"));
    next->setShortcut(QKeySequence(Qt::Key_F3));
    connect(next, &QAction::triggered, this, [this] {
        if (TKXList* list = FHost.ActiveList ? FHost.ActiveList() : nullptr)
            list->FindNext();
    });
    menu->addAction(next);
    menu->addSeparator();

    const std::pair<const char*, QString> filterMenus[] = {
        {"FilterSelSearch", QStringLiteral("Выделить по фильтру")},
        {"FiltrateList", QStringLiteral("Найти в списке файлы удолетворяющие фильтру")},
        {"FiltrateBase", QStringLiteral("Найти в базе файлы удолетворяющие фильтру")},
    };
    // This array runs parallel to the one above: index 1 joins the "FiltrateList" submenu to the
    // FiltrateList command. Reordering one without the other would put a command under the wrong
    // caption.
    const TFilterCommand commands[] = {&TKXFilterCommands::SelectByFilter, &TKXFilterCommands::FiltrateList,
                                       &TKXFilterCommands::FiltrateBase};
    for (int i = 0; i < 3; ++i) {
        QMenu* submenu = menu->addMenu(ThemeIcon(QStringLiteral("view-filter")), filterMenus[i].second);
        submenu->setObjectName(QString::fromLatin1(filterMenus[i].first));
        AttachFilterMenu(*submenu, FFilters, commands[i]);
    }
    return menu;
}

QMenu* TKXMainMenus::AddViewMenu(const QList<QAction*>& tabActions)
{
    QMenu* menu = FWindow.menuBar()->addMenu(QStringLiteral("Вид"));
    menu->setObjectName(QStringLiteral("ViewTogleSubitems"));
    QMenu* panels = menu->addMenu(ThemeIcon(QStringLiteral("configure-toolbars")), QStringLiteral("Панели"));
    panels->setObjectName(QStringLiteral("mmPanels"));
    // The submenu is built at each opening, so toolbars and docks added to the window later appear
    // in it too.
    connect(panels, &QMenu::aboutToShow, this, [this, panels] { FillToolbarToggles(*panels); });

    QAction* tree = NewItem("aTreeVisTogle", QStringLiteral("view-list-tree"), QStringLiteral("Дерево"));
    tree->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    connect(tree, &QAction::triggered, this, [this] {
        if (FHost.ToggleTree)
            FHost.ToggleTree();
    });
    menu->addAction(tree);
    menu->addSeparator();
    menu->addActions(tabActions);
    menu->addSeparator();

    QAction* hidden = NewItem("TBXItem99", QString(), QStringLiteral("Показывать скрытые"));
    QAction* censured = NewItem("TBXItem98", QString(), QStringLiteral("Показывать нецензурные"));
    hidden->setCheckable(true);
    censured->setCheckable(true);
    // The handlers ignore the item's new mark and flip the catalogue's value. The two agree
    // because the marks are set from the catalogue just before the menu shows.
    connect(hidden, &QAction::triggered, this, [this] { FCommands.ToggleShowHidden(); });
    connect(censured, &QAction::triggered, this, [this] { FCommands.ToggleShowCensured(); });
    menu->addActions({hidden, censured});
    connect(menu, &QMenu::aboutToShow, this, [this, hidden, censured] {
        hidden->setChecked(FCommands.ShowHidden());
        censured->setChecked(FCommands.ShowCensured());
    });
    menu->addSeparator();

    QAction* background = NewItem("TBXItem36", QStringLiteral("insert-image"), QStringLiteral("Фоновое изображение"));
    connect(background, &QAction::triggered, this, [this] { FCommands.ChooseBackground(); });
    QAction* reset = NewItem("TBXItem37", QStringLiteral("edit-clear"), QStringLiteral("Сбрость фон"));
    connect(reset, &QAction::triggered, this, [this] { FCommands.ResetBackground(); });
    menu->addActions({background, reset});
    return menu;
}

// Clearing deletes only the actions the menu owns, here the status bar item, and with it its
// connection. The toggle actions belong to their bars and docks and survive to be added again.
void TKXMainMenus::FillToolbarToggles(QMenu& menu)
{
    menu.clear();
    // findChildren goes through all levels; the parent test leaves out toolbars that sit inside a
    // panel and are not the window's own.
    for (QToolBar* bar : FWindow.findChildren<QToolBar*>())
        if (bar->parentWidget() == &FWindow)
            menu.addAction(bar->toggleViewAction());
    menu.addSeparator();
    // The same test applies to docks: one nested inside another widget gets no entry.
    for (QDockWidget* dock : FWindow.findChildren<QDockWidget*>())
        if (dock->parentWidget() == &FWindow)
            menu.addAction(dock->toggleViewAction());
    QStatusBar* status = FWindow.statusBar();
    QAction* statusItem = menu.addAction(QStringLiteral("Строка статуса"));
    statusItem->setCheckable(true);
    // The mark is set before the signal is connected, so filling the menu does not itself show or
    // hide the status bar.
    statusItem->setChecked(status->isVisible());
    connect(statusItem, &QAction::toggled, status, &QWidget::setVisible);
}

QMenu* TKXMainMenus::AddListsMenu()
{
    QMenu* menu = FWindow.menuBar()->addMenu(QStringLiteral("Списки"));
    menu->setObjectName(QStringLiteral("mmLists"));
    QMenu* show = menu->addMenu(ThemeIcon(QStringLiteral("view-media-playlist")), QStringLiteral("Показать"));
    show->setObjectName(QStringLiteral("mmShowPl"));
    // Filled at each opening, so play lists that were added, renamed or removed show up without
    // any notice to this class.
    connect(show, &QMenu::aboutToShow, this, [this, show] { FillPlayLists(*show); });
    return menu;
}

void TKXMainMenus::FillPlayLists(QMenu& menu)
{
    menu.clear();
    const TDBPlayLists* playLists = FCommands.Document().DataBase().PlayLists();
    // A catalogue without a play list collection counts as having none and ends in the placeholder
    // below.
    const int count = playLists ? playLists->Count() : 0;
    for (int i = 0; i < count; ++i) {
        TCustomDBPlayList* playList = playLists->GetItem(i);
        QAction* item = menu.addAction(ThemeIcon(QStringLiteral("view-media-playlist")), playList->Name());
        // The play list is looked up again at the click: it may have gone meanwhile.
        const QString name = playList->Name();
        // Only the name is captured, by value; a pointer to the play list could outlive it while
        // the menu stands open.
        connect(item, &QAction::triggered, this, [this, name] {
            const TDBPlayLists* lists = FCommands.Document().DataBase().PlayLists();
            // A missing collection and a vanished name both give -1, so one test covers them, and
            // past it the collection is known to exist.
            const int index = lists ? lists->IndexOfName(name) : -1;
            TKXList* list = FHost.MainList ? FHost.MainList() : nullptr;
            if (index < 0 || !list)
                return;
            TCustomDBPlayList* shown = lists->GetItem(index);
            list->SetItems(shown->List, kxlkPlayList, shown, shown->Name(), true, TCustomDBPlayList::DefaultImageIndex);
        });
    }
    // A disabled entry says that there are no lists, so that the submenu does not open empty.
    if (count == 0)
        menu.addAction(QStringLiteral("(нет списков)"))->setEnabled(false);
}

QMenu* TKXMainMenus::AddSettingsMenu()
{
    QMenu* menu = FWindow.menuBar()->addMenu(QStringLiteral("Настройки"));
    menu->setObjectName(QStringLiteral("mmSettings"));
    // The disabled items are still created with their object names, so they can be found and
    // enabled by name like the others.
    QAction* settings = NewItem("TBXItem48", QStringLiteral("configure"), QStringLiteral("Основные настройки"));
    settings->setEnabled(false); // the settings dialog is not there yet
    QAction* filters = NewItem("aFiltersSetUp", QStringLiteral("view-filter"), QStringLiteral("Фильтры"));
    filters->setEnabled(false); // nor the filter editor
    menu->addActions({settings, filters});
    menu->addSeparator();
    // The debug menu hangs below the settings, after the separator, and gets no place of its own
    // in the menu bar.
    AddDebugMenu(*menu);
    return menu;
}

void TKXMainMenus::AddDebugMenu(QMenu& settings)
{
    QMenu* debug = settings.addMenu(ThemeIcon(QStringLiteral("tools-report-bug")), QStringLiteral("Отладка"));
    debug->setObjectName(QStringLiteral("mmDebug"));
    QAction* albums = NewItem("TBXItem93", QString(), QStringLiteral("Инекция EasyLV"));
    connect(albums, &QAction::triggered, this, [this] {
        // This command goes to the main list, whichever list is active, and does nothing when the
        // host offers none.
        if (TKXList* list = FHost.MainList ? FHost.MainList() : nullptr)
            list->SetViewType(tvtAlbums);
    });
    // The table goes to the user's home folder: there is no drive D: here.
    QAction* table = NewItem("TBXItem96", QString(), QStringLiteral("Тест таблицы"));
    // The result can be ignored, since WriteTableTest shows its own message on failure. Earlier
    // 1.dblist and 2.dblist files in the home folder are replaced.
    connect(table, &QAction::triggered, this, [this] { FCommands.WriteTableTest(QDir::homePath()); });
    debug->addActions({albums, table});
}

QMenu* TKXMainMenus::AddHelpMenu()
{
    QMenu* menu = FWindow.menuBar()->addMenu(QStringLiteral("Справка"));
    menu->setObjectName(QStringLiteral("mmHelp"));
    QAction* forum = NewItem("TBXItem65", QStringLiteral("internet-web-browser"), QStringLiteral("Форум"));
    // The address is read from the registry at each click, so a changed setting takes effect
    // without a restart. A refused address leaves the click without effect.
    connect(forum, &QAction::triggered, this, [this] { FCommands.OpenForum(); });
    QAction* about = NewItem("TBXItem23", QStringLiteral("help-about"), QStringLiteral("О программе"));
    about->setEnabled(false); // the about box is not there yet
    QAction* updates = NewItem("TBXItem89", QStringLiteral("update-none"), QStringLiteral("Проверить обновления"));
    updates->setEnabled(false); // nor the online update check
    QAction* legend = NewItem("TBXItem67", QStringLiteral("help-contents"), QStringLiteral("Обозначения в шаблонах"));
    // The dialog lives on the stack and exec blocks until it is closed, so each click starts with
    // a fresh one and nothing has to be freed.
    connect(legend, &QAction::triggered, this, [this] {
        TFieldPrewiewDlg dialog(&FWindow);
        dialog.exec();
    });
    // This list sets the order on screen, not the order of creation: the template legend is made
    // last but stands second.
    menu->addActions({forum, legend, about, updates});
    return menu;
}
