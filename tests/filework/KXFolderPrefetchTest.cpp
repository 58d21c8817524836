// The walk's folders read ahead on worker threads are listed as the walk would list them.
#include "filework/KXFolderPrefetch.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace {

QString WindowsPath(const QString& hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

void Touch(const QString& path, int size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

int Mp3(QStringView name)
{
    return name.endsWith(QLatin1String(".mp3")) ? 1 : 0;
}

void ExpectSameListing(const TKXFolderListing& ahead, const TKXFolderListing& there)
{
    EXPECT_EQ(ahead.Canonical, there.Canonical);
    EXPECT_EQ(ahead.SubFolders, there.SubFolders);
    EXPECT_EQ(ahead.SubFolderRealPaths, there.SubFolderRealPaths);
    ASSERT_EQ(ahead.Files.size(), there.Files.size());
    for (size_t i = 0; i < there.Files.size(); ++i) {
        EXPECT_EQ(ahead.Name(ahead.Files[i]), there.Name(there.Files[i]));
        EXPECT_EQ(ahead.Files[i].Kind, there.Files[i].Kind);
        EXPECT_EQ(ahead.Files[i].Found, there.Files[i].Found);
        EXPECT_EQ(ahead.Files[i].Size, there.Files[i].Size);
        EXPECT_EQ(ahead.Files[i].LastWrite, there.Files[i].LastWrite);
    }
}

} // namespace

TEST(FolderPrefetch, AFolderReadAheadIsListedAsOneReadThere)
{
    QTemporaryDir root;
    QStringList folders;
    for (int i = 0; i < 40; ++i) {
        const QString folder = root.filePath(QStringLiteral("f%1").arg(i));
        for (const char* sub : {"Sub", "Sub 2", "Sub 3"}) {
            QDir().mkpath(folder + "/" + sub);
            Touch(folder + "/" + sub + "/c.mp3", i);
        }
        QDir().mkpath(folder + "/.hidden");
        Touch(folder + "/b.mp3", i);
        Touch(folder + "/A.mp3", 2 * i);
        Touch(folder + "/notes.txt", 1);
        QFile::link(folder + "/gone.mp3", folder + "/broken.mp3");
        folders << WindowsPath(folder) + "\\";
    }
    folders << WindowsPath(root.filePath("missing")) + "\\";

    const TKXFolderListing one = TKXFolderPrefetch::Read(folders[3], Mp3);
    EXPECT_FALSE(one.Canonical.isEmpty());
    EXPECT_EQ(one.SubFolders, QStringList({"Sub", "Sub 2", "Sub 3"}));
    ASSERT_EQ(one.Files.size(), 3u);
    EXPECT_EQ(one.Name(one.Files[0]), u"A.mp3");
    EXPECT_EQ(one.Files[0].Kind, 1);
    EXPECT_EQ(one.Files[0].Size, 6u);
    EXPECT_GT(one.Files[0].LastWrite, 0);
    EXPECT_EQ(one.Name(one.Files[1]), u"b.mp3");
    EXPECT_EQ(one.Name(one.Files[2]), u"broken.mp3");
    EXPECT_FALSE(one.Files[2].Found);
    EXPECT_TRUE(TKXFolderPrefetch::Read(folders.last(), Mp3).Canonical.isEmpty());

    TKXFolderPrefetch prefetch(Mp3, 3);
    int readAlong = 0;
    // Only so many are read ahead; the walk asks for the rest again later.
    const int taken = prefetch.Ask(folders);
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, folders.size());
    EXPECT_EQ(prefetch.Ask(folders.mid(0, taken)), taken);
    QThread::msleep(100); // time for the workers to read most of them, sub-folders along
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const TKXFolderListing ahead = prefetch.Take(folder);
        ExpectSameListing(ahead, TKXFolderPrefetch::Read(folder, Mp3));
        // The sub-folders the walk enters next, the last first, where its reader read them along.
        for (size_t i = 0; i < ahead.ReadAlong.size(); ++i) {
            ++readAlong;
            const QString sub = ahead.SubFolders.at(ahead.SubFolders.size() - 1 - qsizetype(i));
            ExpectSameListing(*ahead.ReadAlong[i], TKXFolderPrefetch::Read(folder + sub + "\\", Mp3));
            EXPECT_EQ(ahead.ReadAlong[i]->Files.size(), 1u);
        }
    }
    EXPECT_GT(readAlong, 0);
}

// Workers with no folder to read do the spare work offered, also when the offer comes after
// they went to sleep; folders asked meanwhile are still listed as one read there.
TEST(FolderPrefetch, IdleWorkersDoTheSpareWorkOffered)
{
    QTemporaryDir root;
    Touch(root.filePath("a.mp3"), 3);
    const QString folder = WindowsPath(root.path()) + "\\";
    std::atomic<int> left{0};
    std::atomic<int> done{0};
    const auto spare = [&] {
        if (left.fetch_sub(1) <= 0) {
            ++left;
            return false;
        }
        ++done;
        return true;
    };
    TKXFolderPrefetch prefetch(Mp3, 2, spare);
    for (int round = 1; round <= 3; ++round) {
        left += 50;
        prefetch.OfferSpareWork();
        prefetch.Ask({folder});
        EXPECT_EQ(prefetch.Take(folder).Files.size(), 1u);
        for (int wait = 0; wait < 2000 && done.load() < 50 * round; ++wait)
            QThread::msleep(1);
        EXPECT_EQ(done.load(), 50 * round);
    }
}

// A sub-folder's real path as its parent's listing tells it is the one the kernel tells for
// the folder itself, also where the parent was reached through a link; a link to a folder
// gets it from the kernel.
TEST(FolderPrefetch, TheRealPathOfASubFolderIsTheOneTheKernelTells)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("real/Альбом 1"));
    QDir().mkpath(root.filePath("real/b"));
    QDir().mkpath(root.filePath("real/b/c"));
    QDir().mkpath(root.filePath("real/b\\c")); // its Windows form names the one above
    ASSERT_TRUE(QFile::link(root.filePath("real/b"), root.filePath("real/link")));
    ASSERT_TRUE(QFile::link(root.filePath("real"), root.filePath("through")));
    const QString parent = WindowsPath(root.filePath("through")) + "\\";

    const TKXFolderListing listing = TKXFolderPrefetch::Read(parent, Mp3);
    EXPECT_EQ(listing.Canonical, QFileInfo(root.filePath("real")).canonicalFilePath());
    ASSERT_EQ(listing.SubFolders, QStringList({"b", "b\\c", "link", "Альбом 1"}));
    ASSERT_EQ(listing.SubFolderRealPaths.size(), 4);
    EXPECT_TRUE(listing.SubFolderRealPaths[1].isEmpty());
    EXPECT_TRUE(listing.SubFolderRealPaths[2].isEmpty());
    for (const int i : {0, 3}) {
        const QString sub = parent + listing.SubFolders[i] + "\\";
        EXPECT_EQ(listing.SubFolderRealPaths[i], TKXFolderPrefetch::Read(sub, Mp3).Canonical);
        EXPECT_EQ(TKXFolderPrefetch::Read(sub, Mp3, listing.SubFolderRealPaths[i]).Canonical,
                  listing.SubFolderRealPaths[i]);
    }
    // A folder gone since its parent was listed is not there, whatever the parent told.
    QDir(root.filePath("real/b")).removeRecursively();
    EXPECT_TRUE(TKXFolderPrefetch::Read(parent + "b\\", Mp3, listing.SubFolderRealPaths[0]).Canonical.isEmpty());
}

namespace {

// A file time converted through its own broken-down local time.
double BrokenDown(const timespec& time)
{
    tm local{};
    localtime_r(&time.tv_sec, &local);
    const qint64 day = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).toJulianDay() -
                       QDate(1899, 12, 30).toJulianDay();
    return double(day) + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + time.tv_nsec / 1e9) / 86400.0;
}

} // namespace

// The listing converts the times of a folder's files hour by hour; every second must come out
// as its own conversion would, across changes of the offset, half-hour ones and leap seconds.
TEST(FolderPrefetch, FileTimesAreLocalAcrossOffsetChangesAndLeapSeconds)
{
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Around the changes of 2016 in Berlin and Lord Howe and the leap second at its end.
    const time_t starts[] = {1459040400 - 7200, 1477789200 - 7200, 1459612800 - 7200, 1475335800 - 7200,
                             1483228800 - 7200, -315619200, 1};
    for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "right/Europe/Berlin", "UTC"}) {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone)))
            continue;
        qputenv("TZ", zone);
        tzset();
        // A thread of its own: each thread keeps the hours it converted.
        std::thread([&] {
            for (const time_t start : starts)
                for (time_t t = start; t < start + 4 * 3600; t += 37) {
                    const timespec time{t, long(t % 1000) * 999999};
                    ASSERT_EQ(FileTimeToLocalDateTime(time), BrokenDown(time)) << zone << " " << t;
                }
        }).join();
    }
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(FileTimeToLocalDateTime(timespec{0, 0}), 0);
}
