// The dead-link run: only a file missing from a mounted volume is a dead link.
#include "filework/KXDeadLinkRun.h"

#include "UpdateRunTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills a catalogue with paths, most of them leading nowhere, lets TDBDeadLinkRemoveThread go
// through it and checks which items it lists and flags. Items are stored with a rating of 4, so a
// test can see that those left alone kept their data. The run needs its data set before RunToEnd;
// afterwards DeadFiles and the broken-link flags hold the outcome.
TDBFieldID AddStored(TKXDataBase& db, const QString& path, uint32_t discSN = 0)
{
    const TDBFieldID id = db.NewItem();
    db.RelocateItem(id, path);
    if (discSN)
        db.SetDiscSN(id, discSN);
    db.SetRate(id, 4);
    return id;
}

} // namespace

TEST(DeadLinkRun, AbsentDiscsAndDrivesKeepTheirItemsOnlyMissingFilesAreDead)
{
    QTemporaryDir root;
    QFile present(root.filePath("present.mp3"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.close();

    TTestDataSet dataSet(false);
    TKXDataBase& db = dataSet.DataBase();
    const TDBFieldID here = AddStored(db, WindowsPath(root.filePath("present.mp3")));
    // Set beforehand, so that finding it cleared later proves the run did it.
    db.SetBrokenLinkSilent(here, true);
    const TDBFieldID gone = AddStored(db, WindowsPath(root.filePath("gone.mp3")));
    // These three cannot be looked up: a labelled disc with a serial number, a drive letter that
    // is not there, and a path without a drive.
    const TDBFieldID onDisc = AddStored(db, QStringLiteral("[Диск 1]:\\Music\\a.mp3"), 0x1234abcd);
    const TDBFieldID noDrive = AddStored(db, QStringLiteral("Q:\\Music\\b.mp3"));
    const TDBFieldID rootRelative = AddStored(db, QStringLiteral("\\Music\\c.mp3"));
    // The sheet is never written, so this track counts as missing too.
    const TDBFieldID cut = AddStored(db, WindowsPath(root.filePath("sheet.cue")) + QStringLiteral("\\0.cuepart"));

    TDBDeadLinkRemoveThread run;
    run.SetDataSet(&dataSet);
    RunToEnd(run);

    EXPECT_EQ(db.Count(), 6) << "the run deletes nothing";
    ASSERT_NE(run.DeadFiles(), nullptr);
    const TDBFieldIDList expectedDead = {gone, cut};
    TDBFieldIDList dead = run.DeadFiles()->List;
    // Both lists are sorted by catalogue position, since the order in which the run reports dead
    // files is not what is tested.
    std::sort(dead.begin(), dead.end(), [&](auto a, auto b) { return db.AbsIndex(a) < db.AbsIndex(b); });
    TDBFieldIDList expected = expectedDead;
    std::sort(expected.begin(), expected.end(), [&](auto a, auto b) { return db.AbsIndex(a) < db.AbsIndex(b); });
    EXPECT_EQ(dead, expected);
    EXPECT_FALSE(db.BrokenLink(here)) << "a present file clears the flag";
    EXPECT_TRUE(db.BrokenLink(gone));
    EXPECT_TRUE(db.BrokenLink(cut)) << "a cut track follows its sheet's file";
    for (TDBFieldID kept : {onDisc, noDrive, rootRelative}) {
        EXPECT_FALSE(db.BrokenLink(kept)) << db.FilePath(kept).toStdString();
        EXPECT_EQ(db.Rate(kept), 4);
    }
}

TEST(DeadLinkRun, AbortStopsBeforeTheNextItem)
{
    QTemporaryDir root;
    TTestDataSet dataSet(false);
    TKXDataBase& db = dataSet.DataBase();
    // Gives gone000.mp3 to gone199.mp3, none of which exists, so the dead count equals the number
    // of items checked.
    for (int i = 0; i < 200; ++i)
        AddStored(db, WindowsPath(root.filePath(QStringLiteral("gone%1.mp3").arg(i, 3, 10, QLatin1Char('0')))));
    TDBDeadLinkRemoveThread run;
    run.SetDataSet(&dataSet);
    // Aborts from inside the first progress report. The run must stop there, with 50 of the 200
    // items done.
    run.FOnProgress = [](TDBBaseUpdateThread* sender, TDBUpdateThreadWorkMode mode, const QString&, int max, int) {
        EXPECT_EQ(mode, wmCheckFileLink);
        EXPECT_EQ(max, 200);
        sender->Abort();
    };
    RunToEnd(run);
    EXPECT_EQ(run.DeadFiles()->Count(), 50) << "the first report comes after 50 items";
}
