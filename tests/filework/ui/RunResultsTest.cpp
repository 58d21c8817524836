// The windows at the end of a run: dead links and added files (viewer, page tab or automatic
// removal), the tag dialog, and the progress window itself, each against real runs.
#include "CurrentDriveTable.h"
#include "FakeMachine.h"
#include "Screenshot.h"
#include "UpdateUiTestSupport.h"

#include "catalogue/KXDataBase.h"
#include "discs/KXDriveList.h"
#include "filework/ui/DbUpdater.h"
#include "filework/ui/DeadViewerDlg.h"
#include "filework/ui/KXTips.h"
#include "filework/ui/TagWriteQueryDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTextBrowser>
#include <QTreeView>

namespace {

// Checks what appears when a run ends and how the user's choice there changes the catalogue.
// Windows are found by type among the application's top-level widgets, since the tests get no
// pointer from the functions that show them. While a TFakeResultsHost exists it receives page tabs
// and holds the automatic removal setting; without one, dead links go to the viewer. The fixture
// starts with three songs both on disk and in the catalogue, and waits for unfinished runs before
// it closes windows.
template <typename T>
std::vector<T*> OpenWindows()
{
    std::vector<T*> found;
    // A closed window can stay in this list until it is deleted, so only visible ones count as
    // open.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<T*>(widget); window && window->isVisible())
            found.push_back(window);
    return found;
}

// Closing only posts the deletion of a window that deletes itself, and processEvents doesn't carry
// out such deletions at this level. They are therefore sent explicitly, so no window outlives the
// data it shows.
template <typename T>
void CloseAll()
{
    for (T* window : OpenWindows<T>())
        window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RunResults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set for each test, so that the progress window of an adding run appears whatever was
        // chosen before.
        SetUpdaterHidden(QStringLiteral("Добавление файлов в базу данных"), false);
        TKXMultiQueryParam q;
        for (const QString& name : {QStringLiteral("ДДТ - Осень.mp3"), QStringLiteral("Аквариум - Город золотой.mp3"),
                                    QStringLiteral("Наутилус - Прогулки по воде.mp3")}) {
            Music.AddSong(name);
            const TDBFieldID id = DataSet.DataBase().AddFile(Music.Win(name), q);
            // For "ДДТ - Осень.mp3" the part after the dash is "Осень.mp3", and chopping four
            // characters leaves "Осень"; the part before it, "ДДТ", is the artist.
            DataSet.DataBase().SetTitle(id, name.section(QStringLiteral(" - "), 1).chopped(4));
            DataSet.DataBase().SetArtist(id, name.section(QStringLiteral(" - "), 0, 0));
            Items.push_back(id);
        }
    }
    void TearDown() override
    {
        // The wait comes first because a run that is still ending could use the catalogue or open
        // another window after the cleanup.
        EXPECT_TRUE(WaitForRuns());
        CloseAll<TDeadViewerDlg>();
        CloseAll<TTagWriteQueryDlg>();
        UpdaterQue().Clear();
    }

    TMusicFolder Music;
    TTestDataSet DataSet;
    // In the order of the names in SetUp: Items[0] is ДДТ and Items[2] is Наутилус, which the
    // tests count on.
    TDBFieldIDList Items;
};

TEST_F(RunResults, DeadLinksGoToTheViewerAPageTabOrAwayByTheSetting)
{
    TKXDataBase& db = DataSet.DataBase();
    struct TCase
    {
        // The first three fields are the setting; the others are the windows, page tabs and
        // catalogue items expected after one dead link is shown.
        bool WithHost, AutoDelete, OnMainList;
        size_t Viewers, Pages;
        int Left;
    };
    // Without a host the viewer opens even when the main list is asked for. With one, the link
    // goes to a page, or is removed when AutoDelete is on, leaving 3 - 1 = 2. That case must stay
    // last because it deletes the item the others use.
    for (const TCase& c : {TCase{false, false, false, 1, 0, 3}, TCase{true, false, true, 0, 1, 3},
                           TCase{false, false, true, 1, 0, 3}, TCase{true, true, true, 0, 0, 2}}) {
        // Made anew in each pass, so its pages start empty, and left out altogether where the case
        // has no host.
        std::optional<TFakeResultsHost> host;
        if (c.WithHost)
            host.emplace().AutoDelete = c.AutoDelete;
        // An empty list must open nothing, in every one of the settings.
        ShowDeadLinks({}, db, c.OnMainList);
        EXPECT_TRUE(OpenWindows<TDeadViewerDlg>().empty());
        ShowDeadLinks({Items.back()}, db, c.OnMainList);
        EXPECT_EQ(OpenWindows<TDeadViewerDlg>().size(), c.Viewers);
        EXPECT_EQ(host ? host->Pages.size() : 0u, c.Pages);
        if (host && !host->Pages.empty())
            EXPECT_EQ(host->Pages[0].second, QStringLiteral("Неверные ссылки на файлы"));
        EXPECT_EQ(db.Count(), c.Left);
        CloseAll<TDeadViewerDlg>();
    }
}

TEST_F(RunResults, AutomaticRemovalNeverTakesTheItemsOfAnUnmountedDisc)
{
    TFakeMachine machine;
    machine.SetMounts({machine.StickLine()});
    TCurrentDriveTable table;
    table.Install(machine.Environment, machine.Hive);
    TFakeResultsHost host;
    host.AutoDelete = true;
    TKXDataBase& db = DataSet.DataBase();
    db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void* data) {
        static_cast<TDiskNameQueryData*>(data)->DiskName = QStringLiteral("Флешка");
    };
    // Created and added while the stick is mounted, since its Windows path is worked out through
    // the drive table.
    QFile(machine.Stick + QStringLiteral("/Песня.mp3")).open(QIODevice::WriteOnly);
    TKXMultiQueryParam q;
    const TDBFieldID onStick = db.AddFile(table->ToWindowsPath(machine.Stick + QStringLiteral("/Песня.mp3")), q);
    ASSERT_TRUE(onStick);
    // The table rescans before the drive lists are told, so that whoever reacts to the change
    // finds the stick already gone.
    machine.SetMounts({});
    table->Rescan();
    TDriveListsNotificaor::Instance().DrivesChanged();
    // Now two items have no reachable file: this one is really deleted, while the other is merely
    // on an absent disc.
    QFile::remove(Music.Host(QStringLiteral("ДДТ - Осень.mp3")));

    StartDeadLinkCheck(&DataSet);
    ASSERT_TRUE(WaitForRuns());
    // Three songs plus the one on the stick, less the deleted one.
    EXPECT_EQ(db.Count(), 3);
    const TDBFieldIDList left = db.AllItem();
    EXPECT_EQ(std::count(left.begin(), left.end(), Items[0]), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), onStick), 1);
    EXPECT_TRUE(OpenWindows<TDeadViewerDlg>().empty());
}

TEST_F(RunResults, TheViewerShowsItsItemsMovesThemToATabOrDeletesThem)
{
    TFakeResultsHost host;
    ShowAddedFiles({}, DataSet.DataBase(), false); // an empty list still opens the viewer
    ASSERT_EQ(OpenWindows<TDeadViewerDlg>().size(), 1u);
    TDeadViewerDlg* added = OpenWindows<TDeadViewerDlg>()[0];
    // Removal makes no sense for files just added, so the same window hides those controls here.
    EXPECT_FALSE(added->DeleteAllButton->isVisible());
    EXPECT_FALSE(added->AutoDeleteCheck->isVisible());
    added->close();
    EXPECT_FALSE(host.AutoDelete); // closing the added-files viewer leaves the setting alone
    CloseAll<TDeadViewerDlg>();

    ShowDeadLinks(Items, DataSet.DataBase(), false);
    TDeadViewerDlg* dead = OpenWindows<TDeadViewerDlg>().at(0);
    EXPECT_TRUE(dead->windowTitle().startsWith(QStringLiteral("Элементы базы данных имеющиее неверные ссылки на файлы (файлов - 3,")))
        << dead->windowTitle().toStdString();
    EXPECT_EQ(dead->List->model()->rowCount(), 3);
    // Deleting from the catalogue alone must update the open viewer, both its rows and the count
    // in its title.
    DataSet.DataBase().Del(Items[2]);
    EXPECT_EQ(dead->List->model()->rowCount(), 2);
    EXPECT_TRUE(dead->windowTitle().contains(QStringLiteral("файлов - 2,")));
    // Hands over the two remaining items and closes the viewer, so the pointer to it is stale from
    // here on and is fetched again below.
    dead->ShowOnMainButton->click();
    ASSERT_EQ(host.Pages.size(), 1u);
    EXPECT_EQ(host.Pages[0].first.size(), 2u);
    QApplication::processEvents();
    EXPECT_TRUE(OpenWindows<TDeadViewerDlg>().empty());

    ShowDeadLinks({Items[0]}, DataSet.DataBase(), false);
    dead = OpenWindows<TDeadViewerDlg>().at(0);
    dead->AutoDeleteCheck->setChecked(true);
    dead->DeleteAllButton->click();
    // Three at the start, less Items[2] deleted directly and Items[0] deleted by the button.
    EXPECT_EQ(DataSet.DataBase().Count(), 1);
    EXPECT_TRUE(host.AutoDelete);
}

TEST_F(RunResults, TheTagDialogAsksOnlyForItemsAndYesStartsTheRun)
{
    ShowTagWriteQuery(&DataSet, {}, tqWrite);
    EXPECT_TRUE(OpenWindows<TTagWriteQueryDlg>().empty());
    // In place before Yes is pressed, so the run that follows opens no progress window.
    TRecordingPresenter presenter;
    // One item is listed twice, yet the dialog shows and counts two.
    ShowTagWriteQuery(&DataSet, {Items[0], Items[1], Items[0]}, tqReadError);
    ASSERT_EQ(OpenWindows<TTagWriteQueryDlg>().size(), 1u);
    TTagWriteQueryDlg* dialog = OpenWindows<TTagWriteQueryDlg>()[0];
    EXPECT_EQ(dialog->List->model()->rowCount(), 2);
    EXPECT_TRUE(dialog->Summary->text().startsWith(QStringLiteral("\"Файлы из которых не удалось прочитать тег\", файлов 2")))
        << dialog->Summary->text().toStdString();
    dialog->YesButton->click();
    ASSERT_TRUE(TagSlot());
    // The kind given to the dialog decides which run Yes starts: after a read error it reads the
    // tags again and doesn't write them.
    EXPECT_EQ(TagSlot()->Caption(), QStringLiteral("Чтение тегов"));
    ASSERT_TRUE(WaitForRuns());
}

TEST_F(RunResults, ClosingTheProgressWindowCancelsTheRun)
{
    // Only on disk, not in the catalogue, so a run that was not cancelled could add it as a fourth
    // item.
    Music.AddSong(QStringLiteral("Новое/Земфира - Ромашки.mp3"));
    StartAddFiles(&DataSet, {Music.Win(QStringLiteral("Новое"))}, QString(), 0);
    ASSERT_TRUE(AddSlot());
    auto* window = dynamic_cast<TDbUpdater*>(AddSlot()->View());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->AbortBaton->click();
    // The slot is free as soon as the button is pressed, but the work may still be winding down,
    // hence the wait before counting.
    EXPECT_FALSE(AddSlot());
    ASSERT_TRUE(WaitForRuns());
    EXPECT_EQ(DataSet.DataBase().Count(), 3);
}

TEST_F(RunResults, Screenshots)
{
    ShowDeadLinks(Items, DataSet.DataBase(), false);
    TDeadViewerDlg* dead = OpenWindows<TDeadViewerDlg>().at(0);
    // The status line is checked below with the items selected.
    dead->List->selectAll();
    SaveScreenshot(*dead, QStringLiteral("DeadViewerDlg"));
    EXPECT_FALSE(dead->StatusBar->text().isEmpty());

    TTagWriteQueryDlg tags(&DataSet, Items, tqWrite);
    SaveScreenshot(tags, QStringLiteral("TagWriteQueryDlg"));

    TRecordingPresenter presenter; // the run below shows no window of its own
    StartAddFiles(&DataSet, {Music.Win(QString())}, QString(), 0);
    TKXUpdateSession& session = *AddSlot();
    // The total comes before the current number: 120 files, of which this is the 45th. The bar
    // shows 45 as well, so it counts files and not percent, which would be 37.5.
    session.UpdateProgress(wmReadTag, Music.Win(QStringLiteral("Аквариум - Город золотой.mp3")), 120, 45);
    TDbUpdater updater(session);
    updater.show();
    QApplication::processEvents();
    // Called directly so that the labels take over the figures now, without waiting for the window
    // to refresh.
    updater.UpdateFace();
    EXPECT_EQ(updater.StaticText2->text(), QStringLiteral("Чтение тега"));
    EXPECT_EQ(updater.StaticText1->text(), QStringLiteral("Файл 45 из 120"));
    EXPECT_EQ(updater.ProgressBar1->value(), 45);
    EXPECT_GT(updater.Tips->height(), 0) << "the program has tips to show";
    EXPECT_TRUE(updater.Tips->Pane()->toPlainText().contains(QStringLiteral("А знаете ли вы что...")));
    SaveScreenshot(updater, QStringLiteral("DbUpdater"));
    // Hidden and not closed, because closing this window cancels the run.
    updater.hide();
}

} // namespace
