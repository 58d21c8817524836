/*
 * Checks how a path that starts with a disc's label in brackets is turned into a path on a drive
 * when the disc can't be found. The catalogue holds one song on such a disc, and its OnDataQuery
 * handler plays the user who is asked to insert it. The mapping repeats the question until the
 * handler skips the folder, then returns the path unchanged. One query object is passed to the
 * calls in turn, so a skip of everything set in it silences the later ones.
 */
#include "mainwindow/commands/KXDiscPaths.h"

#include "CommandsTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(KXDiscPathsTest, AMissingDiscIsAskedForUntilSkippedOncePerFolder)
{
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document = NewCommandsDocument(dir);
    TKXDataBase& db = document->DataBase();
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "Кукушка"}});
    db.SetFilePath(ids[0], QStringLiteral("[Мой диск]:\\Музыка\\Кино - Кукушка.mp3"));
    // The label in the path leads to this item, and its serial number is what the question must
    // carry.
    db.SetDiscSN(ids[0], 0x5A5A1234);
    int asks = 0;
    db.OnDataQuery = [&asks](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& query, void* data) {
        ASSERT_EQ(reason, uint32_t(kxqInsertDisc));
        EXPECT_EQ(static_cast<TDiskQueryData*>(data)->DiskSN, 0x5A5A1234u);
        ++asks;
        // The first folder takes questions 1 (no skip) and 2 (skip), the second takes 3 and 4,
        // hence the counts of 2 and 4 below.
        query.SkipCurrent = asks % 2 == 0; // the first answer inserts nothing, the second skips
    };
    TKXMultiQueryParam query;
    const QString first = QStringLiteral("[Мой диск]:\\Музыка");
    const QString second = QStringLiteral("[мой диск]:\\Музыка\\Кино");
    EXPECT_EQ(MapDiscPathToDrive(first, db, nullptr, query), first);
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(MapDiscPathToDrive(second, db, nullptr, query), second) << "the root compares without case";
    EXPECT_EQ(asks, 4) << "each folder asks again";

    query.SkipAll = true;
    EXPECT_EQ(MapDiscPathToDrive(first, db, nullptr, query), first);
    EXPECT_EQ(asks, 4);
    EXPECT_EQ(MapDiscPathToDrive(QStringLiteral("C:\\Музыка"), db, nullptr, query), QStringLiteral("C:\\Музыка"));
    EXPECT_EQ(MapDiscPathToDrive(QStringLiteral("[Чужой]:\\"), db, nullptr, query), QStringLiteral("[Чужой]:\\"))
        << "no item names that disc";
    // The handler refers to the local counter, which is destroyed before the document, so it is
    // taken off first.
    db.OnDataQuery = nullptr;
}

} // namespace
