// Tags read while the walk goes on give every item what a read on the run's own thread gives
// it; reads nobody took by the walk's end, and every read after a spoiling change, are left
// to the run.
#include "filework/KXWalkReadAhead.h"

#include "ReaderHostTestSupport.h"
#include "UpdateRunTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Files read by the first plug-in, by the second after the first failed, and one missing.
QStringList MakeFiles(const QTemporaryDir& dir, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString name = (i % 3 == 1 ? "fail-gen_areader-" : "") + QString(i == 5 ? "missing-" : "")
            + QString::number(i) + ".mp3";
        if (i != 5) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
        }
        paths << WindowsPath(dir.filePath(name));
    }
    return paths;
}

} // namespace

// The walk as the run does it: items added one by one, filled in its pauses, read by a helper
// that runs alongside; the helper has ended when the run takes the reads.
TEST(WalkReadAhead, ReadsTakenAfterTheWalkMatchReadsOnTheRunsThread)
{
    QTemporaryDir dir;
    const QStringList paths = MakeFiles(dir, 40);
    TReaderHost walk, alone;
    TKXWalkReadAhead reads(walk.Files(), walk.DB, ofFirstReading, [] { return false; }, 1);
    std::atomic<bool> walking{true};
    std::thread helper([&] {
        while (walking.load() || reads.ReadSome()) {
        }
    });
    TDBFieldIDList items;
    for (const QString& path : paths) {
        items.push_back(walk.Add(path));
        walk.DB.SetFileSize(items.back(), 1234); // the item is complete when it is named
        EXPECT_TRUE(reads.Add(items.back()));
        while (reads.FillSome()) {
        }
    }
    walking = false;
    helper.join();

    for (int k = int(paths.size()) - 1; k >= 0; --k) {
        SCOPED_TRACE(paths[k].toStdString());
        ASSERT_TRUE(reads.Holds(items[size_t(k)]));
        TKXWalkReadAhead::TRead* read = reads.Take(items[size_t(k)]);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Path, walk.DB.AbsPath(items[size_t(k)]));
        EXPECT_EQ(read->Exists, k != 5);
        if (!read->Exists)
            continue;
        const int32_t result = walk.Files().FinishRead(*read->Pending, items[size_t(k)], paths[k]);
        reads.Release(items[size_t(k)]);
        const TDBFieldID same = alone.Add(paths[k]);
        alone.DB.SetFileSize(same, 1234);
        same->SetCustMark(CustMarkWorker);
        EXPECT_EQ(result, alone.Files().ReadTag(same, paths[k]));
        EXPECT_EQ(walk.DB.Title(items[size_t(k)]), alone.DB.Title(same));
        EXPECT_EQ(walk.DB.State(items[size_t(k)]), alone.DB.State(same));
    }
    EXPECT_EQ(walk.DB.Title(items[1]), "fmt_breader:fail-gen_areader-1.mp3");
}

TEST(WalkReadAhead, LeavesToTheRunWhatNoHelperTookAndEverythingOnceSpoiled)
{
    QTemporaryDir dir;
    const QStringList paths = MakeFiles(dir, 20);
    for (const bool spoil : {false, true}) {
        SCOPED_TRACE(spoil ? "spoiled" : "not read");
        TReaderHost walk;
        TKXWalkReadAhead reads(walk.Files(), walk.DB, 0, [] { return false; }, 1);
        TDBFieldIDList items;
        for (const QString& path : paths) {
            items.push_back(walk.Add(path));
            reads.Add(items.back());
        }
        while (reads.FillSome()) {
        }
        ASSERT_TRUE(reads.ReadSome()); // the first few only
        if (spoil)
            reads.Spoil();
        EXPECT_EQ(reads.Holds(items.front()), !spoil);
        EXPECT_EQ(reads.Take(items.front()) != nullptr, !spoil);
        EXPECT_FALSE(reads.Holds(items.back()));
        EXPECT_EQ(reads.Take(items.back()), nullptr);
        if (spoil)
            EXPECT_FALSE(reads.Add(walk.Add(WindowsPath(dir.filePath("late.mp3")))));
    }
}
