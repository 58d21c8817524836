// Update runs over a removable stick of a fake machine: skipped when asked, added under the
// disc's name otherwise, and never taken for dead links while it is not mounted.
#include "CurrentDriveTable.h"
#include "discs/KXDriveList.h"
#include "FakeMachine.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXDeadLinkRun.h"
#include "UpdateRunTestSupport.h"

#include <gtest/gtest.h>

namespace {

class RemovableUpdateRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Machine.SetMounts({Machine.StickLine()});
        Table.Install(Machine.Environment, Machine.Hive);
        QDir().mkpath(Machine.Stick + "/Music");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/id3v23.mp3"),
                                Machine.Stick + "/Music/a.mp3"));
        StickFolder = Table->ToWindowsPath(Machine.Stick + "/Music");
        ASSERT_FALSE(StickFolder.startsWith("Z:")) << StickFolder.toStdString();
    }
    void AddStick(TTestDataSet& dataSet, TKXAddFilesOptions options)
    {
        TDBAddFilesThread run;
        run.SetDataSet(&dataSet);
        run.SetOptions(options);
        run.SetFileList({StickFolder});
        RunToEnd(run);
        run.MergeResults();
    }

    TFakeMachine Machine;
    TCurrentDriveTable Table;
    QString StickFolder;
};

} // namespace

TEST_F(RemovableUpdateRun, SkippedWhenAskedElseAddedUnderTheDiscNameAndKeptWhileAway)
{
    TTestDataSet dataSet;
    TKXDataBase& db = dataSet.DataBase();
    int questions = 0;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam&, void* data) {
        ASSERT_EQ(reason, kxqNameNewDisc);
        ++questions;
        static_cast<TDiskNameQueryData*>(data)->DiskName = QStringLiteral("Rock");
    };
    AddStick(dataSet, kxaSkipRemovable);
    EXPECT_EQ(db.Count(), 0);
    EXPECT_EQ(questions, 0);

    AddStick(dataSet, 0);
    ASSERT_EQ(db.Count(), 1);
    EXPECT_EQ(questions, 1);
    const TDBFieldID item = db.Items(0);
    EXPECT_EQ(db.FilePath(item), QStringLiteral("[Rock]:\\a.mp3").insert(8, QStringLiteral("Music\\")));
    EXPECT_EQ(db.DiscSN(item), 0x1234ABCDu);
    // (The plug-in keeps the system's own drive table, so it cannot read the fake stick.)
    db.SetRate(item, 5);

    Machine.SetMounts({});
    Table->Rescan();
    TDriveListsNotificaor::Instance().DrivesChanged();
    TDBDeadLinkRemoveThread run;
    run.SetDataSet(&dataSet);
    RunToEnd(run);
    EXPECT_EQ(run.DeadFiles()->Count(), 0);
    ASSERT_EQ(db.Count(), 1);
    EXPECT_FALSE(db.BrokenLink(item));
    EXPECT_EQ(db.Rate(item), 5);
}
