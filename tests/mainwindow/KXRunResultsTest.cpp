/*
 * Runs the add and dead-link jobs for real, on song files copied into a temporary folder, and
 * checks what they leave in the catalogue and in the main window's tabs. A run goes on after its
 * starter returns and needs the event loop, so a test calls WaitForRuns before looking at a
 * result. The main data object is one for the whole process, so the fixture empties the catalogue
 * before and after each test.
 */
#include "catalogue/KXDataBase.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXPlugInManager.h"
#include "filework/ui/KXRunResultsHost.h"
#include "filework/ui/KXUpdateSession.h"
#include "filework/ui/KXUpdateStarters.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXProgramStart.h"
#include "platform/DriveTable.h"
#include "players/KXPlayer.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"

#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Polls the list of running jobs for up to 20 s. The extra round of events after the loop delivers
// what a finished run may have posted, and the list is read again so that a timeout gives false.
bool WaitForRuns()
{
    QElapsedTimer clock;
    clock.start();
    while (!TKXRunningUpdaters::Instance().Items().empty() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return TKXRunningUpdaters::Instance().Items().empty();
}

class KXRunResultsTest : public ::testing::Test
{
protected:
    KXRunResultsTest()
    {
        // Drivers and the scripted answer must be in place before the window is built, as its
        // start may ask about the player at once.
        RegisterPlayerDrivers();
        Questions.Answer(mrNo); // the player check, should a driver be unusable here
        FWindow = std::make_unique<TKorvexMain>(Data, TKXStartOptions{});
        FWindow->FormCreate();
        // The window looks for plug-ins beside the program; the tag plug-in is in the build.
        if (Data.KXDataSet().PluginManager().FileSupport().Count() == 0)
            Data.KXDataSet().LoadPlugIns(QStringLiteral(KORVEX_BUILD_DIR "/plugins/"));
        Data.KXDataSet().DataBase().Clear();
    }
    // Runs before the members are destroyed, so the window still exists while the catalogue is
    // emptied.
    ~KXRunResultsTest() override { Data.KXDataSet().DataBase().Clear(); }

    // A folder of tagged songs under Cyrillic names, as the catalogue's path.
    QString Songs(const QString& folder, const QStringList& names)
    {
        QDir(Dir.path()).mkpath(folder);
        // EXPECT, as gtest's ASSERT cannot be used in a function that returns a value. copy does
        // not overwrite, so a name can be used once per folder.
        for (const QString& name : names)
            EXPECT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/id3v24-cyrillic.mp3"),
                                    Dir.filePath(folder + u'/' + name)));
        return TDriveTable::Current().ToWindowsPath(Dir.filePath(folder));
    }

    TKXDataBase& DataBase() { return Data.KXDataSet().DataBase(); }

    // Declared before the window and so destroyed after it: the scripted answers stay available
    // while the window closes.
    TScriptedQuestions Questions;
    TKXMainData& Data = TKXMainData::Instance();
    std::unique_ptr<TKorvexMain> FWindow;
    TKorvexMain& Window() { return *FWindow; }
    QTemporaryDir Dir;
};

TEST_F(KXRunResultsTest, AddedFilesDroppedOnTheWindowOpenAPageTabListingThem)
{
    const QString folder = Songs(QStringLiteral("Кино"), {QStringLiteral("Группа крови.mp3"),
                                                         QStringLiteral("Звезда по имени Солнце.mp3"),
                                                         QStringLiteral("Кукушка.mp3")});
    const int tabsBefore = Window().BTabs()->count();
    StartSilentAddFiles(&Data.KXDataSet(), {folder}, QString(), kxaShowResultOnMainList);
    ASSERT_TRUE(WaitForRuns());

    ASSERT_EQ(DataBase().Count(), 3);
    ASSERT_EQ(Window().BTabs()->count(), tabsBefore + 1);
    const int page = Window().BTabs()->currentIndex();
    // Tabs count from 0, so the old count is the index of the one new tab, which has become the
    // current one.
    EXPECT_EQ(page, tabsBefore);
    EXPECT_EQ(Window().BTabs()->tabText(page), QStringLiteral("Добавленые в базу данных файлы"));
    TKXList* list = Window().PageList(page);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemType(), 'S');
    EXPECT_EQ(list->ImageIndex(), 104);
    EXPECT_EQ(list->Title(), QStringLiteral("Добавленые в базу данных файлы"));
    TDBFieldIDList shown = list->Items();
    TDBFieldIDList added = DataBase().AllItem();
    // Sorted on both sides, as the page need only hold the same items, in whatever order.
    std::sort(shown.begin(), shown.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(shown, added);
    Window().resize(1000, 640);
    SaveScreenshot(Window(), QStringLiteral("KorvexMainAddedFiles"));

    // A second run gets a page of its own with only its items.
    StartSilentAddFiles(&Data.KXDataSet(), {Songs(QStringLiteral("Аквариум"), {QStringLiteral("Город золотой.mp3")})},
                        QString(), kxaShowResultOnMainList);
    ASSERT_TRUE(WaitForRuns());
    ASSERT_EQ(Window().BTabs()->count(), tabsBefore + 2);
    // One item, although the catalogue now holds more: the page lists what its own run added, and
    // the first page keeps its three.
    EXPECT_EQ(Window().PageList(tabsBefore + 1)->Items().size(), 1u);
    EXPECT_EQ(Window().PageList(tabsBefore)->Items().size(), 3u);
}

TEST_F(KXRunResultsTest, DeadLinksAreRemovedAtOnceWhenTheWindowsSettingSaysSo)
{
    const QString folder = Songs(QStringLiteral("ДДТ"), {QStringLiteral("Осень.mp3"), QStringLiteral("Дождь.mp3")});
    StartSilentAddFiles(&Data.KXDataSet(), {folder}, QString(), 0);
    ASSERT_TRUE(WaitForRuns());
    ASSERT_EQ(DataBase().Count(), 2);
    // The item stays in the catalogue with no file behind it, which is what the check looks for.
    ASSERT_TRUE(QFile::remove(Dir.filePath(QStringLiteral("ДДТ/Осень.mp3"))));

    const int tabsBefore = Window().BTabs()->count();
    RunResultsHost()->SetAutoDeleteDeadOnUpdate(true);
    EXPECT_TRUE(Window().Settings().AutoDeleteDeadOnUpdate);
    StartDeadLinkCheck(&Data.KXDataSet());
    ASSERT_TRUE(WaitForRuns());
    ASSERT_EQ(DataBase().Count(), 1);
    EXPECT_TRUE(DataBase().AbsPath(DataBase().Items(0)).endsWith(QStringLiteral("Дождь.mp3")));
    // The dead item went at once, without a result tab listing it first.
    EXPECT_EQ(Window().BTabs()->count(), tabsBefore);
    RunResultsHost()->SetAutoDeleteDeadOnUpdate(false);
}

TEST_F(KXRunResultsTest, AddRunsAndTheAddDialogReachTheWindowsSettingsAndFavourites)
{
    ASSERT_NE(RunResultsHost(), nullptr);
    for (const bool on : {true, false}) {
        // Settings() gives const access, hence the casts. The two flags get opposite values, so a
        // mix-up between them would show.
        const_cast<TKXMainSettings&>(Window().Settings()).AutoTagOnUpdate = on;
        const_cast<TKXMainSettings&>(Window().Settings()).AutoFillFieldsOnUpdate = !on;
        TDBAddFilesThread run;
        RunResultsHost()->PrepareAddRun(run);
        EXPECT_EQ(run.FileNameToTag, on);
        EXPECT_EQ(run.AutoFill.OnUpdate, !on);
    }
    RunResultsHost()->AddFavouriteFolders(&Data.KXDataSet(), {QStringLiteral("D:\\Музыка\\Рок"), QStringLiteral("E:\\")});
    EXPECT_TRUE(Data.KXDataSet().FavFolders().contains(QStringLiteral("D:\\Музыка\\Рок")));
    EXPECT_TRUE(Data.KXDataSet().FavFolders().contains(QStringLiteral("E:\\")));
    Data.KXDataSet().SetFavFolders({});
}

TEST(KXRunResultsLifetime, TheHostGoesWithTheWindow)
{
    RegisterPlayerDrivers();
    TScriptedQuestions questions;
    questions.Answer(mrNo);
    {
        // The inner block ends the window's life while the test goes on; the host must be gone
        // with it, or later calls would reach a dead window.
        TKorvexMain window(TKXMainData::Instance(), {});
        EXPECT_NE(RunResultsHost(), nullptr);
    }
    EXPECT_EQ(RunResultsHost(), nullptr);
}

} // namespace
