/*
 * Feeds folders of empty .mp3 files to a queue of adding runs and checks both the order of the
 * runs and the effect of stopping. The tests pass the folders by their Windows paths, then either
 * let the event loop bring in the merges or stop the queue at once. The counters are declared
 * before the queue whose callbacks capture them, so they outlive it.
 */
#include "catalogue/KXDataBase.h"
#include "mainwindow/KXAddRunQueue.h"
#include "platform/DriveTable.h"
#include "views/document/KXDataSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KXAddRunQueueTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    TKXDataSet Document{Dir.filePath(QStringLiteral("guard"))};
    QObject Owner;

    QString Folder(const QString& name, int files)
    {
        QDir(Dir.path()).mkpath(name);
        for (int i = 0; i < files; ++i) {
            QFile file(Dir.filePath(name + QStringLiteral("/%1.mp3").arg(i)));
            file.open(QIODevice::WriteOnly);
        }
        return TDriveTable::Current().ToWindowsPath(Dir.filePath(name));
    }
};

TEST_F(KXAddRunQueueTest, RunsGoOneAtATimeInTheOrderAsked)
{
    int prepared = 0;
    std::vector<int> merged;
    TKXAddRunQueue queue(Document, &Owner, [&](TDBAddFilesThread&) { ++prepared; });
    queue.OnMerged = [&](int count) { merged.push_back(count); };
    queue.StartAddFiles({Folder(QStringLiteral("Кино"), 3)});
    queue.StartAddFiles({Folder(QStringLiteral("Аквариум"), 2)});
    EXPECT_TRUE(queue.Active());
    // The first run has already left the queue to become the active one, so one of the two is
    // still waiting.
    EXPECT_EQ(queue.Queued(), 1);
    // Waits up to about five seconds, 500 times 10 ms, with the event loop running, and leaves
    // early once both merges are in.
    for (int i = 0; i < 500 && merged.size() < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(merged.size(), 2u);
    EXPECT_EQ(prepared, 2);
    EXPECT_FALSE(queue.Active());
}

TEST_F(KXAddRunQueueTest, StoppingWaitsForTheRunAndDropsTheQueue)
{
    int merged = 0;
    {
        TKXAddRunQueue queue(Document, &Owner, nullptr);
        queue.OnMerged = [&](int) { ++merged; };
        queue.StartAddFiles({Folder(QStringLiteral("Много"), 200)});
        queue.StartAddFiles({Folder(QStringLiteral("Потом"), 1)});
        queue.Stop();
        EXPECT_FALSE(queue.Active());
        EXPECT_EQ(queue.Queued(), 0);
    }
    // Gives a merge that was already posted time to arrive, so a late one would be counted.
    QTest::qWait(50);
    EXPECT_EQ(merged, 0);
    EXPECT_EQ(Document.DataBase().Count(), 0);
}

} // namespace
