// The background-tasks popup: one frame per run whose window is hidden; a click on a frame
// shows that run, and the popup goes when no hidden run is left.
#include "Screenshot.h"
#include "UpdateUiTestSupport.h"

#include "filework/ui/CaseCheckCommand.h"
#include "filework/ui/DbUpdater.h"
#include "filework/ui/UpProgressFrame.h"
#include "filework/ui/UpdPopUp.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

class UpdPopUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Music.AddSong(QStringLiteral("Кино - Кукушка.mp3"));
        // The hidden choice is kept by caption outside the fixture, so it is set back to shown
        // before each test.
        SetUpdaterHidden(QStringLiteral("Добавление файлов в базу данных"), false);
    }
    void TearDown() override
    {
        // The popup goes first because its frames refer to the runs. The runs then end while the
        // document still exists, and last the queue drops what is left of their requests.
        BackgroundTasksPopup().hide();
        EXPECT_TRUE(WaitForRuns());
        UpdaterQue().Clear();
    }
    // An add run that waits for the main thread until the test lets the loop run.
    TKXUpdateSession& StartHiddenAddRun()
    {
        // The background option keeps the run's window hidden. The slot must be filled when this
        // returns, since the session in it is handed out by reference.
        StartAddFiles(&DataSet, {Music.Win(QString())}, QString(), kxaForceBackGround);
        return *AddSlot();
    }

    // Members are destroyed in reverse order, so the document goes before the folder that holds
    // its files.
    TMusicFolder Music;
    TTestDataSet DataSet;
};

TEST_F(UpdPopUpTest, ListsOnlyHiddenRunsAndAClickShowsTheRun)
{
    TKXUpdateSession& add = StartHiddenAddRun();
    StartTagRead(&DataSet, {}); // its window is shown
    ASSERT_TRUE(TagSlot() && TagSlot()->View()->IsShown());
    ASSERT_FALSE(add.View()->IsShown());

    ShowBackgroundTasks(QPoint(400, 300), false, false);
    TUpdPopUp& popup = BackgroundTasksPopup();
    ASSERT_TRUE(popup.isVisible());
    // Two runs are going at once in separate slots, but the tag run has its window shown and gets
    // no frame.
    ASSERT_EQ(popup.Frames().size(), 1u);
    TUpProgressFrame* frame = popup.Frames()[0];
    EXPECT_EQ(&frame->Updater(), &add);
    // Just the start of the title is compared, because text follows the slash after the caption.
    EXPECT_TRUE(frame->GroupBox->title().startsWith(QStringLiteral("Добавление файлов в базу данных / ")));

    QTest::mouseClick(frame->GroupBox, Qt::LeftButton);
    EXPECT_TRUE(add.View()->IsShown());
    // The popup closes in response to events, so they are processed before its visibility is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(popup.isVisible()); // no hidden run is left
}

TEST_F(UpdPopUpTest, HidesWhenTheLastHiddenRunEndsAndShowsNothingWithoutOne)
{
    // With no run at all the call must leave the popup hidden instead of showing an empty one.
    ShowBackgroundTasks(QPoint(10, 10), true, true);
    EXPECT_FALSE(BackgroundTasksPopup().isVisible());

    StartHiddenAddRun();
    ShowBackgroundTasks(QPoint(500, 100), true, true);
    TUpdPopUp& popup = BackgroundTasksPopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.HintLike());
    // In Qt right() is left + width - 1, so one is added to get the outer edge, which meets the x
    // of 500.
    EXPECT_EQ(popup.frameGeometry().right() + 1, 500); // opens downwards, left of the point
    // The popup opens 22 pixels below the y of 100 it was given.
    EXPECT_EQ(popup.frameGeometry().top(), 122);
    ASSERT_TRUE(WaitForRuns());
    QTest::qWait(250); // the popup's own refresh
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(UpdPopUpTest, Screenshot)
{
    TKXUpdateSession& add = StartHiddenAddRun();
    // Progress is set by hand, so the picture and the label do not depend on how far the run has
    // got. Of the two numbers the label shows the second, 128.
    add.UpdateProgress(wmFindFiles, Music.Win(QStringLiteral("Сборники/Русский рок")), 0, 128);
    ShowBackgroundTasks(QPoint(420, 300), false, false);
    ASSERT_EQ(BackgroundTasksPopup().Frames().size(), 1u);
    EXPECT_EQ(BackgroundTasksPopup().Frames()[0]->Label1->text(), QStringLiteral("128"));
    SaveScreenshot(BackgroundTasksPopup(), QStringLiteral("UpdPopUp"));
}

TEST(CaseCheckCommand, TheCommandRunsTheCheckOverTheDocument)
{
    TMusicFolder music;
    music.AddSong(QStringLiteral("Рок/Кино - Группа крови.mp3"));
    TTestDataSet dataSet(false);
    TKXMultiQueryParam q;
    // The catalogue path differs from the file on disk in letter case alone: in the folder, the
    // name and the extension.
    const TDBFieldID song = dataSet.DataBase().AddFile(music.Win(QStringLiteral("РОК/кино - группа крови.MP3")), q);
    QObject owner;
    // The document comes through a callback, so the action itself is not tied to one document when
    // it is created.
    QAction* action = CreateCaseCheckAction(&owner, [&dataSet] { return &dataSet; });
    EXPECT_EQ(action->text(), QStringLiteral("Привести регистр имен файлов в базе данных в соответствие с ФС"));
    action->trigger();
    // Checked straight after the trigger without waiting for runs, so the check is done when
    // trigger returns. All three parts of the path take the spelling on disk.
    EXPECT_EQ(dataSet.DataBase().FilePath(song), music.Win(QStringLiteral("Рок/Кино - Группа крови.mp3")));
}

} // namespace
