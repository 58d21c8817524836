// The main window's page tabs with the catalogue file: saved and restored with their lists,
// untouched by a file that fails to load, and closed with the play lists they show; the
// first page's trees, the plug-ins' request for the selection and the scheduled scan.
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "browse/KXTreePages.h"
#include "filework/KXPlugInManager.h"
#include "filework/ui/KXUpdatePresenter.h"
#include "filework/ui/KXUpdateSession.h"
#include "mainwindow/KXMainTimers.h"
#include "views/tree/ui/KXListTree.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"
#include "views/models/KXTreeNodes.h"
#include "mainwindow/KXFirstRunDefaults.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXProgramStart.h"
#include "platform/DriveTable.h"
#include "platform/RegIniFile.h"
#include "players/KXPlayer.h"
#include "players/PlayersList.h"
#include "views/list/FixVirtualStringTree.h"
#include "views/list/KXList.h"
#include "views/list/KXListClipboard.h"

#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QFile>
#include <QMimeData>

#include <optional>
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs a real main window over the shared program data. That data outlives each test, so SetUp and
// TearDown both have to bring the catalogue back to empty.
class KXPageTabsTest : public ::testing::Test
{
protected:
    TKXMainData& Data = TKXMainData::Instance();
    TKXDataBase& DataBase = Data.KXDataSet().DataBase();
    QTemporaryDir Dir;
    // Answers for questions during start-up are kept apart from those of the test. This object is
    // gone before Questions is created, so a test finds Asked empty.
    std::optional<TScriptedQuestions> StartQuestions{std::in_place};
    std::optional<TScriptedQuestions> Questions;
    std::unique_ptr<TKorvexMain> Window;
    // Ids in the order of the songs in SetUp. Tests pick records by position, so reordering the
    // songs changes what they select.
    TDBFieldIDList Items;

    // Drivers, settings and an empty catalogue have to be in place before the window is
    // constructed, and the records are added after it has finished starting.
    void SetUp() override
    {
        RegisterPlayerDrivers();
        StartQuestions->Answer(mrNo); // the player check, should a driver be unusable here
        ImportDefaultSettings(TRegistryHive::Default());
        // Written after the default settings are imported, so the import cannot overwrite it.
        TRegIniFile(KorvexRootKey()).WriteBool(QString(), QStringLiteral("DBAutoSave"), false);
        DataBase.Clear();
        Window = std::make_unique<TKorvexMain>(Data, TKXStartOptions{});
        Window->FormCreate();
        // Waits for the fade for at most 400 steps of 10 ms, about 4 seconds, and then goes on
        // either way.
        for (int i = 0; i < 400 && !Window->FadeFinished(); ++i)
            QTest::qWait(10);
        StartQuestions.reset();
        Questions.emplace();
        const char* songs[] = {"Кино - Группа крови", "Кино - Звезда по имени Солнце", "ДДТ - Осень",
                               "Аквариум - Город золотой", "Наутилус Помпилиус - Прогулки по воде"};
        TKXMultiQueryParam query;
        for (const char* song : songs) {
            const QString title = QString::fromUtf8(song);
            const TDBFieldID id = DataBase.AddFile(QStringLiteral("C:\\Музыка\\") + title + QStringLiteral(".mp3"), query);
            // The text is split at the first " - ": "Кино - Группа крови" gives the artist "Кино"
            // and the title "Группа крови". Any later separator would stay in the title.
            DataBase.ChangeFieldValue(fkxArtist, id, title.section(QStringLiteral(" - "), 0, 0));
            DataBase.ChangeFieldValue(fkxTitle, id, title.section(QStringLiteral(" - "), 1));
            Items.push_back(id);
        }
        // One notification covers all five records, so the window hears of them after their fields
        // are filled.
        DataBase.Notify(kxnItemsAppended);
    }
    void TearDown() override
    {
        // The window goes first, so that clearing the catalogue does not make it rebuild its tabs.
        Window.reset();
        Data.Player().SetControl(nullptr); // the next window chooses its own driver
        DataBase.Clear();
    }
    // The program's commands get Windows paths, while QFile needs the host's own path. Tests that
    // open a file themselves therefore use Dir.filePath directly.
    QString File(const QString& name) const { return TDriveTable::Current().ToWindowsPath(Dir.filePath(name)); }
    // The local list is just the pattern handed to Add. The returned pointer is looked up by the
    // new index and is the catalogue's own entry, which is what tabs must refer to for the pointer
    // comparisons to hold.
    TCustomDBPlayList* AddPlayList(const QString& name, const TDBFieldIDList& items)
    {
        TCustomDBPlayList list(&DataBase, idumDelete, nullptr, items);
        list.SetName(name);
        return DataBase.PlayLists()->GetItem(DataBase.PlayLists()->Add(list));
    }
    // The index must name an existing tab. Moving or closing tabs changes which list an index
    // means, so a reference kept across such a step may be a different page from Page(index).
    TKXList& Page(int index) { return *Window->PageList(index); }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Window->BTabs()->count(); ++i)
            captions << Window->BTabs()->tabText(i);
        return captions;
    }
    // Three tabs: the whole catalogue, a locked and sorted search result with its own columns,
    // and one of the catalogue's play lists; the second is active.
    void ThreeTabs()
    {
        // Made before the tabs, because the third one is bound to this object and not just to its
        // two items.
        TCustomDBPlayList* favourites = AddPlayList(QStringLiteral("Любимые"), {Items[3], Items[1]});
        Page(0).SetItems(Items, kxlkAll, nullptr, QStringLiteral("Вся фонотека"));
        TKXList& found = Page(Window->AddPage());
        found.SetColumnSet({{fkxArtist, 180}, {fkxTitle, 260}});
        found.SetItems({Items[0], Items[1], Items[2]}, kxlkFound, nullptr, QStringLiteral("Найдено: «Кино»"));
        found.SetSortField(fkxTitle);
        found.Sort(true);
        // Locking comes after filling: new content for a locked list would open another tab and
        // upset the expected three.
        Window->SetPageLocked(1, true);
        Page(Window->AddPage()).SetItems(favourites->List, kxlkPlayList, favourites, QStringLiteral("Любимые"));
        Window->BTabs()->setCurrentIndex(1);
    }
};

TEST_F(KXPageTabsTest, TabsComeBackWithTheCatalogueFile)
{
    ThreeTabs();
    // Read back instead of assumed, so the test checks that the direction survives without fixing
    // what Sort(true) makes of it.
    const int sortDirection = Page(1).SortDirection();
    const QString file = File(QStringLiteral("Фонотека.dkb"));
    ASSERT_TRUE(Window->Commands().SaveDataBase(file));
    // Clearing leaves one empty tab, so whatever appears after the load must have come from the
    // file.
    DataBase.Clear();
    ASSERT_EQ(Window->BTabs()->count(), 1);
    EXPECT_EQ(Page(0).GetItemsCount(), 0);

    // Load takes no path; the name has to be set on the command object beforehand.
    Window->Commands().FDBFileName = file;
    ASSERT_TRUE(Window->Commands().Load());
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Вся фонотека"), QStringLiteral("Найдено: «Кино»"),
                                       QStringLiteral("Любимые")}));
    EXPECT_EQ(Window->BTabs()->currentIndex(), 1);
    EXPECT_EQ(Page(0).GetItemsCount(), 5);
    EXPECT_FALSE(Page(0).Locked());

    TKXList& found = Page(1);
    EXPECT_TRUE(found.Locked());
    EXPECT_EQ(found.ItemType(), kxlkFound);
    EXPECT_EQ(found.GetItemsCount(), 3);
    EXPECT_EQ(found.SortField(), fkxTitle);
    EXPECT_EQ(found.SortDirection(), sortDirection);
    EXPECT_EQ(found.ColumnSet(), TKXListColumns({{fkxArtist, 180}, {fkxTitle, 260}}));

    // The play list tab refers to the catalogue's play list again, not to a copy.
    ASSERT_EQ(DataBase.PlayLists()->Count(), 1);
    EXPECT_EQ(Page(2).Data(), DataBase.PlayLists()->GetItem(0));
    EXPECT_EQ(Page(2).ItemType(), kxlkPlayList);
    EXPECT_EQ(Page(2).GetItemsCount(), 2);

    // Moved and renamed tabs come back in their new order and names.
    Window->MovePage(2, 0);
    // After the move the play list tab is at 0 and the other two have shifted to 1 and 2, so this
    // renames the play list's tab and not the catalogue's.
    Window->RenamePage(0, QStringLiteral("Лучшее"));
    ASSERT_TRUE(Window->Commands().SaveDataBase(file));
    // This load runs over three open tabs, one of them locked. They have to be replaced, not added
    // to, and no answer is queued for a question.
    ASSERT_TRUE(Window->Commands().Load());
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Лучшее"), QStringLiteral("Вся фонотека"),
                                       QStringLiteral("Найдено: «Кино»")}));
    EXPECT_TRUE(Page(2).Locked());
    // The active mark follows the page: the search result was active at 1 and the move pushed it
    // to 2.
    EXPECT_EQ(Window->BTabs()->currentIndex(), 2);
    Window->BTabs()->setCurrentIndex(0);
    SaveScreenshot(*Window, QStringLiteral("MainWindowTabs"));
}

TEST_F(KXPageTabsTest, AFileThatFailsToLoadLeavesTheCatalogueAndItsTabs)
{
    ThreeTabs();
    const QString file = File(QStringLiteral("Моя.dkb"));
    ASSERT_TRUE(Window->Commands().SaveDataBase(file));
    Window->Commands().FDBFileName = file;
    // Loading the good file first gives the window a file name and title, which the failed load
    // must then leave as they are.
    ASSERT_TRUE(Window->Commands().Load());
    const QStringList captions = Captions();
    const QString caption = Window->windowTitle();
    {
        // The inner scope closes both files, so the shortened copy is fully written before
        // OpenCatalogue reads it.
        QFile broken(Dir.filePath(QStringLiteral("Сломанная.dkb")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        QFile good(Dir.filePath(QStringLiteral("Моя.dkb")));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        broken.write(good.read(good.size() / 2)); // cut before the tab records
    }
    // The answer has to be queued before the call, since the message appears while OpenCatalogue
    // is still running.
    Questions->Answer(mrOk); // the damage is told
    Window->OpenCatalogue(File(QStringLiteral("Сломанная.dkb")));
    // value(0) yields an empty string if nothing was asked, so a missing message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(Questions->Asked.value(0), QStringLiteral("Файл базы данных поврежден или имеет недопустимый формат."));
    EXPECT_EQ(Captions(), captions);
    EXPECT_EQ(DataBase.Count(), 5);
    EXPECT_EQ(Page(0).GetItemsCount(), 5);
    // The pointer comparison shows that the tab still refers to the living play list and was not
    // detached by the attempt.
    EXPECT_EQ(Page(2).Data(), DataBase.PlayLists()->GetItem(0));
    EXPECT_EQ(Window->DBFileName(), file);
    EXPECT_EQ(Window->windowTitle(), caption);
}

TEST_F(KXPageTabsTest, DeletingAPlayListClosesItsTabsAndResetsTheLastOne)
{
    struct TCase
    {
        const char* Name;
        // Each entry makes one tab. With {true, false, true, true} tabs 0, 2 and 3 show the play
        // list and close, which leaves the one named "Другое".
        std::vector<bool> ShowsIt; // per tab
        QStringList Left;
    };
    const TCase cases[] = {
        {"the only tab", {true}, {QStringLiteral("Новая закладка")}},
        {"three of four", {true, false, true, true}, {QStringLiteral("Другое")}},
        {"all three", {true, true, true}, {QStringLiteral("Новая закладка")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomDBPlayList* doomed = AddPlayList(QStringLiteral("Удаляемый"), {Items[0], Items[2]});
        for (size_t i = 0; i < c.ShowsIt.size(); ++i) {
            // The first entry uses the tab that is already there; the others add theirs.
            TKXList& list = Page(i == 0 ? 0 : Window->AddPage());
            if (c.ShowsIt[i])
                list.SetItems(doomed->List, kxlkPlayList, doomed, QStringLiteral("Удаляемый"));
            else
                list.SetItems({Items[4]}, kxlkFound, nullptr, QStringLiteral("Другое"));
        }
        Window->SetPageLocked(0, true); // a locked tab goes without a question
        // The tabs are not touched directly here: deleting the list in the catalogue has to reach
        // the window and close them.
        DataBase.PlayLists()->DeleteList(doomed);
        EXPECT_EQ(Captions(), c.Left);
        EXPECT_TRUE(Questions->Asked.isEmpty());
        // This caption means that no other tab was left, so the last one was emptied instead of
        // closed. It must also lose its lock and its play list type, or it could not serve as a
        // fresh tab.
        if (c.Left.first() == QStringLiteral("Новая закладка")) {
            EXPECT_EQ(Page(0).GetItemsCount(), 0);
            EXPECT_FALSE(Page(0).Locked());
            EXPECT_EQ(Page(0).ItemType(), kxlkNewTab);
        }
        DataBase.Clear(); // one empty tab again
    }
}

TEST_F(KXPageTabsTest, APlayListOpensInANewActiveTabUnderItsOwnName)
{
    // The backslash separates a folder from the name, and the tab shows just the last part:
    // "Рок\Лучшее" becomes "Лучшее".
    TCustomDBPlayList* list = AddPlayList(QStringLiteral("Рок\\Лучшее"), {Items[2], Items[0]});
    const int index = Window->ShowPlayListInNewTab(*list);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Window->BTabs()->currentIndex(), 1);
    EXPECT_EQ(Window->BTabs()->tabText(1), QStringLiteral("Лучшее"));
    EXPECT_EQ(Page(1).Data(), list);
    EXPECT_EQ(Page(1).ItemType(), kxlkPlayList);
    EXPECT_EQ(Page(1).GetItemsCount(), 2);
}

TEST_F(KXPageTabsTest, ALockedTabAsksBeforeItCloses)
{
    Window->AddPage(QStringLiteral("Закреплённая"));
    Window->SetPageLocked(1, true);
    // Each queued answer serves one ClosePage call: the refusal keeps both tabs, and the later
    // consent brings the count from 2 to 1.
    Questions->Answer(mrNo);
    Window->ClosePage(1);
    EXPECT_EQ(Window->BTabs()->count(), 2);
    EXPECT_EQ(Questions->Asked.value(0), QStringLiteral("Эта закладка закреплена.\r\nВы действительно хотите ее закрыть?"));
    Questions->Answer(mrYes);
    Window->ClosePage(1);
    EXPECT_EQ(Window->BTabs()->count(), 1);

    // New content for a locked list opens a new active tab and leaves the locked one alone.
    Page(0).SetItems({Items[0]}, kxlkFound, nullptr, QStringLiteral("Закреплено"));
    Window->SetPageLocked(0, true);
    Page(0).SetItems({Items[1], Items[2]}, kxlkFound, nullptr, QStringLiteral("Новое"));
    ASSERT_EQ(Window->BTabs()->count(), 2);
    EXPECT_EQ(Window->BTabs()->currentIndex(), 1);
    EXPECT_EQ(Page(0).GetItemsCount(), 1);
    EXPECT_EQ(Page(1).GetItemsCount(), 2);
    EXPECT_EQ(Captions(), QStringList({QStringLiteral("Закреплено"), QStringLiteral("Новое")}));
}

TEST_F(KXPageTabsTest, TheTreesStepAsideWhileNoTreePageIsShown)
{
    TKXTreePagesList& pages = Data.KXDataSet().TreePagesList();
    // The list of visible pages belongs to the shared data and outlives this window, so it is kept
    // here and put back at the end.
    const TBaseList visible = pages.VisibleList();
    ASSERT_FALSE(visible.empty());
    pages.SetVisibleList({});
    DataBase.Clear(); // the first page is made again, now without trees
    ASSERT_NE(Window->TreePane(), nullptr);
    EXPECT_TRUE(Window->TreePane()->isHidden());
    // Adding a page must bring the pane back at once, without the first page being made anew.
    pages.AddToVisible(visible.front());
    EXPECT_FALSE(Window->TreePane()->isHidden());
    EXPECT_EQ(Window->TreePane()->PageCount(), 1);
    pages.SetVisibleList(visible);
}

TEST_F(KXPageTabsTest, TheTreeToggleHidesAndShowsTheTreesBesideTheFirstList)
{
    // Found by object name, so the string must match the name set in the window exactly.
    QAction* toggle = Window->findChild<QAction*>(QStringLiteral("aTreeVisTogle"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(Window->TreePane(), nullptr);
    // isHidden() tells the pane's own state and not whether its parents are on screen. The check
    // fixes the starting point, since a toggle gives the opposite result from the other one.
    ASSERT_FALSE(Window->TreePane()->isHidden());
    toggle->trigger();
    EXPECT_TRUE(Window->TreePane()->isHidden());
    toggle->trigger();
    EXPECT_FALSE(Window->TreePane()->isHidden());
}

TEST_F(KXPageTabsTest, PlugInsAskForTheFocusedListsSelection)
{
    TKXList& list = Page(0);
    list.SetItems(Items, kxlkAll, nullptr, QStringLiteral("Вся фонотека"));
    list.SelectItems({Items[1], Items[3]}, true, false);
    Window->activateWindow();
    list.setFocus();
    // Focus arrives through the event loop, and some platforms grant none. The callback depends on
    // the focused control, so without focus the test is skipped, not failed.
    QApplication::processEvents();
    if (QApplication::focusWidget() != &list)
        GTEST_SKIP() << "this platform gives no window the focus";
    TKXPlugInManager& manager = Data.KXDataSet().PluginManager();
    // The callback returns its answer through an integer wide enough for a pointer, which is cast
    // back below.
    KXNativeUInt result = 0;
    ASSERT_EQ(manager.OnPluginCallBack(&manager, nullptr, hcGetSelection, 0, &result), uint32_t(prDone));
    auto* selection = reinterpret_cast<TKXExportArray*>(result);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->Count, 2u);
    // The receiver gives the array back through the release function it carries, and must not read
    // it afterwards.
    selection->FinalFlag->Release(selection->FinalFlag);

    // Without a catalogue control in focus there is no selection to lend.
    Window->BTabs()->tabBar()->setFocus();
    QApplication::processEvents();
    // Starting from 1 proves that the callback itself wrote the zero. Having no selection still
    // counts as handled, so the return code is prDone again.
    result = 1;
    ASSERT_EQ(manager.OnPluginCallBack(&manager, nullptr, hcGetSelection, 0, &result), uint32_t(prDone));
    EXPECT_EQ(result, KXNativeUInt(0));
}

TEST_F(KXPageTabsTest, TheTreesSelectionAndPageComeBackWithTheFile)
{
    Page(0).SetItems(Items, kxlkAll, nullptr, QStringLiteral("Вся фонотека"));
    // A tree may get its rows some time after its page is activated, so this polls for up to 300
    // steps of 10 ms, about 3 seconds. It returns null both for a missing pane or tree and for one
    // that stays empty, which lets a single assertion cover them.
    auto builtTree = [this](int page) -> TKXTreeView* {
        TKXTreeView* view = Window->TreePane() ? Window->TreePane()->PageTree(page) : nullptr;
        for (int i = 0; i < 300 && view && view->model()->rowCount() == 0; ++i)
            QTest::qWait(10);
        return view && view->model()->rowCount() > 0 ? view : nullptr;
    };
    TKXListTree& trees = *Window->TreePane();
    ASSERT_GT(trees.PageCount(), 1);
    const int shown = 0; // the first page groups every record
    const int other = 1;
    trees.SetActivePage(shown);
    TKXTreeView* tree = builtTree(shown);
    ASSERT_NE(tree, nullptr);
    // The last row is used so that, where there are several, a tree that merely selects its first
    // row would not pass.
    const int lastRow = tree->model()->rowCount() - 1;
    tree->setCurrentIndex(tree->model()->index(lastRow, 0));
    const QString selected = tree->model()->index(lastRow, 0).data().toString();
    // setCurrentIndex works on the view, while this flag belongs to the node. It has to have
    // followed before the file is saved.
    ASSERT_TRUE(tree->NodeAt(tree->model()->index(lastRow, 0))->Selected());

    // Leaving the page shows two things at once: the file records which page was active, and it
    // keeps the selection of a page that is not in front.
    trees.SetActivePage(other);
    const QString file = File(QStringLiteral("Деревья.dkb"));
    ASSERT_TRUE(Window->Commands().SaveDataBase(file));
    Window->Commands().FDBFileName = file;
    ASSERT_TRUE(Window->Commands().Load());
    // The pane and the tree are fetched again, since pointers taken before the load may no longer
    // hold.
    ASSERT_NE(Window->TreePane(), nullptr);
    EXPECT_EQ(Window->TreePane()->ActivePageIndex(), other);
    Window->TreePane()->SetActivePage(shown);
    tree = builtTree(shown);
    ASSERT_NE(tree, nullptr);
    // With the same number of rows, lastRow can be used again to find the selected node.
    ASSERT_EQ(tree->model()->rowCount(), lastRow + 1);
    EXPECT_TRUE(tree->NodeAt(tree->model()->index(lastRow, 0))->Selected()) << selected.toStdString();
}

// The sessions are not run here; just the visibility of their views decides whether the indicator
// turns.
TEST_F(KXPageTabsTest, TheIndicatorRunsWhileARunWorksInTheBackground)
{
    EXPECT_FALSE(Window->BackgroundIndicatorRuns());
    TKXUpdateSession first(ucAddFiles, &Data.KXDataSet(), nullptr, QStringLiteral("Добавление файлов"));
    TKXUpdateSession second(ucReadTag, &Data.KXDataSet(), nullptr, QStringLiteral("Чтение тегов"));
    first.CreateView(true);
    second.CreateView(true);
    EXPECT_FALSE(Window->BackgroundIndicatorRuns());
    // Hiding the view does not complete the step; VisibilityChanged follows it to pass the change
    // on. One hidden session of the two is enough to start the indicator.
    second.View()->HideView();
    second.VisibilityChanged();
    EXPECT_TRUE(Window->BackgroundIndicatorRuns());
    second.View()->ShowView();
    second.VisibilityChanged();
    EXPECT_FALSE(Window->BackgroundIndicatorRuns());
}

TEST_F(KXPageTabsTest, ToolbarsStandWhereTheyWereLeft)
{
    auto* player = Window->findChild<QToolBar*>(QStringLiteral("PlauerTrack"));
    ASSERT_NE(player, nullptr);
    Window->addToolBar(Qt::BottomToolBarArea, player);
    Window.reset(); // writes the settings
    // A second window has to read the settings the first one wrote. The old toolbar went with its
    // window, so the pointer is looked up again.
    Window = std::make_unique<TKorvexMain>(Data, TKXStartOptions{});
    Window->FormCreate();
    player = Window->findChild<QToolBar*>(QStringLiteral("PlauerTrack"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Window->toolBarArea(player), Qt::BottomToolBarArea);
}

TEST_F(KXPageTabsTest, FlaggedItemsFillTheActiveList)
{
    QAction* show = nullptr;
    // Matched by its text, which must be spelled exactly as in the window. If several actions
    // carry it, the last one found is used.
    for (QAction* action : Window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Показать помеченые"))
            show = action;
    ASSERT_NE(show, nullptr);
    show->trigger(); // none flagged: only a toast
    EXPECT_EQ(Page(0).GetItemsCount(), 0);
    DataBase.SetUserFlag(Items[3], true);
    DataBase.SetUserFlag(Items[1], true);
    // The result goes into the current tab, replacing its content and caption, and opens no new
    // one.
    show->trigger();
    EXPECT_EQ(Page(0).GetItemsCount(), 2);
    EXPECT_EQ(Page(0).ItemType(), kxlkFound);
    EXPECT_EQ(Window->BTabs()->tabText(0), QStringLiteral("Помеченные элементы"));
}

TEST_F(KXPageTabsTest, RowsDroppedOnTheTabsGoIntoTheirListsOrANewTab)
{
    TKXList& source = Page(0);
    source.SetItems(Items, kxlkFound, nullptr, QStringLiteral("Найдено"));
    Window->AddPage(QStringLiteral("Приёмник"));
    // A wide window leaves free room on the strip to the right of the tabs for the drop further
    // down.
    Window->resize(1000, 640);
    QTabBar* strip = Window->BTabs()->tabBar();
    // Plays one whole drag for the given point and keys, and returns the action taken. The rows
    // are selected anew each time, because an earlier drop may have changed the selection.
    auto drop = [&](const QPoint& at, Qt::KeyboardModifiers modifiers) {
        source.SelectItems({Items[0], Items[1]}, true, false);
        // The events just borrow this data, so it has to live until both are handled.
        std::unique_ptr<QMimeData> rows(MakeListMimeData(&DataBase, {Items[0], Items[1]}, {}));
        // The source is shared state that marks the drag as the program's own. It is cleared after
        // the drop, or the foreign drag at the end would pass for one too.
        SetDragSourceControl(&source);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, rows.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(strip, &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, rows.get(), Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(strip, &event);
        SetDragSourceControl(nullptr);
        // A refused drop may still carry a proposed action, so it is turned into IgnoreAction
        // explicitly.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    };
    EXPECT_EQ(drop(strip->tabRect(0).center(), Qt::NoModifier), Qt::IgnoreAction) << "onto its own tab";
    EXPECT_EQ(source.GetItemsCount(), 5);

    // Without a key the rows are copied: the target gains 2 and the source keeps its 5.
    EXPECT_EQ(drop(strip->tabRect(1).center(), Qt::NoModifier), Qt::CopyAction);
    EXPECT_EQ(Page(1).GetItemsCount(), 2);
    EXPECT_EQ(source.GetItemsCount(), 5);

    // A point 40 pixels past the last tab; tabAt confirms that no tab is there.
    const QPoint free(strip->tabRect(1).right() + 40, strip->tabRect(1).center().y());
    ASSERT_EQ(strip->tabAt(free), -1);
    // Shift turns the copy into a move, so the new tab gets 2 rows and the source goes from 5 to
    // 3.
    EXPECT_EQ(drop(free, Qt::ShiftModifier), Qt::MoveAction);
    ASSERT_EQ(Window->BTabs()->count(), 3);
    EXPECT_EQ(Page(2).GetItemsCount(), 2);
    EXPECT_EQ(source.GetItemsCount(), 3) << "the moved rows left their list";
    EXPECT_EQ(Window->BTabs()->currentIndex(), 0) << "the new tab is not activated";

    // Without a drag of the program's own rows nothing is taken.
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(QStringLiteral("текст"));
    // Entering and dropping are both checked, since the strip has to refuse the data at either
    // stage.
    QDragEnterEvent enter(strip->tabRect(1).center(), Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent foreign(strip->tabRect(1).center(), Qt::CopyAction, text.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &foreign);
    EXPECT_FALSE(foreign.isAccepted());
}

TEST(KXMainTimersTest, TheFavouriteFoldersAreScannedWhenTheIntervalHasPassed)
{
    const double now = 46000.5;
    // Times are counted in days, so an hour is 1/24.
    const double hour = 1.0 / 24;
    struct TCase { bool On; int Minutes; double Last; bool Due; };
    // Seven hours are 420 minutes and pass 360. The limits 61 and 59 lie on either side of one
    // hour and avoid exact equality, where rounding of the fractions could decide. In the last row
    // the time has long passed, but the switch is off.
    const TCase cases[] = {
        {true, 360, now - 7 * hour, true},
        {true, 61, now - hour, false},
        {true, 59, now - hour, true},
        {false, 1, now - 24 * hour, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FavouriteScanDue(c.On, c.Minutes, c.Last, now), c.Due) << c.Minutes;
}

} // namespace
