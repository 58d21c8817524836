// The picture check of a folder keeps its last answer per thread; these cases make sure a kept
// answer never hides a change of the folder.
#include "PictureFiles.h"
#include "PlexorTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

QString Folder(const TTestFolder& Files)
{
    return QFileInfo(Files.Path(QStringLiteral("a.mp3"))).absolutePath();
}

} // namespace

TEST(FolderPictures, ChangesRightAfterAListingAreSeen)
{
    TTestFolder first;
    TTestFolder second;
    first.Write(QStringLiteral("a.mp3"), "x");
    ASSERT_TRUE(QDir().mkdir(first.Path(QStringLiteral("scans.jpg"))));
    EXPECT_FALSE(FolderHasPictures(Folder(first)));
    first.Write(QStringLiteral("Folder.JPG"), "x");
    EXPECT_TRUE(FolderHasPictures(Folder(first)));
    EXPECT_FALSE(FolderHasPictures(Folder(second)));
    EXPECT_TRUE(FolderHasPictures(Folder(first)));
    ASSERT_TRUE(QFile::remove(first.Path(QStringLiteral("Folder.JPG"))));
    EXPECT_FALSE(FolderHasPictures(Folder(first)));
    EXPECT_FALSE(FolderHasPictures(Folder(first) + QStringLiteral("/missing")));
}

// A folder left alone long enough for its answer to be kept (on a file system with fine times
// that takes a tenth of a second, on others three seconds): adding, renaming and removing a
// picture must each still be seen on the next check.
TEST(FolderPictures, ChangesOfASettledFolderAreSeen)
{
    for (const int settleMs : {150, 3200}) {
        SCOPED_TRACE(settleMs);
        TTestFolder files;
        files.Write(QStringLiteral("a.mp3"), "x");
        files.Write(QStringLiteral("cover.txt"), "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const QString folder = Folder(files);
        EXPECT_FALSE(FolderHasPictures(folder));
        EXPECT_FALSE(FolderHasPictures(folder));
        ASSERT_TRUE(QFile::rename(files.Path(QStringLiteral("cover.txt")), files.Path(QStringLiteral("cover.png"))));
        EXPECT_TRUE(FolderHasPictures(folder));
        ASSERT_TRUE(QFile::remove(files.Path(QStringLiteral("cover.png"))));
        EXPECT_FALSE(FolderHasPictures(folder));
        files.Write(QStringLiteral("folder.jpg"), "x");
        EXPECT_TRUE(FolderHasPictures(folder));
    }
}

// A folder whose entries take several reads of the listing: a picture is found wherever it
// stands, and none is found where there is none.
TEST(FolderPictures, ALargeFolderIsListedWhole)
{
    TTestFolder files;
    for (int i = 0; i < 3000; ++i)
        files.Write(QStringLiteral("%1 - a rather long name of a song.mp3").arg(i, 4, 10, QLatin1Char('0')), "");
    EXPECT_FALSE(FolderHasPictures(Folder(files)));
    files.Write(QStringLiteral("cover.jpg"), "x");
    EXPECT_TRUE(FolderHasPictures(Folder(files)));
}

// Any entry with a picture name counts but a folder, whatever the listing knows of its kind.
TEST(FolderPictures, EveryEntryButAFolderCounts)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TTestFolder&)> Make;
        bool Counts;
    };
    const TCase cases[] = {
        {"a hidden picture", [](TTestFolder& f) { f.Write(QStringLiteral(".cover.JPEG"), "x"); }, true},
        {"a broken link", [](TTestFolder& f) { QFile::link(f.Path(QStringLiteral("gone")), f.Path(QStringLiteral("gone.gif"))); }, true},
        {"a link to a picture", [](TTestFolder& f) {
             f.Write(QStringLiteral("real"), "x");
             QFile::link(f.Path(QStringLiteral("real")), f.Path(QStringLiteral("art.png")));
         }, true},
        {"a link to a folder", [](TTestFolder& f) {
             QDir().mkdir(f.Path(QStringLiteral("sub")));
             QFile::link(f.Path(QStringLiteral("sub")), f.Path(QStringLiteral("art.png")));
         }, false},
        {"no picture name", [](TTestFolder& f) { f.Write(QStringLiteral("jpg"), "x"); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestFolder files;
        files.Write(QStringLiteral("a.mp3"), "x");
        c.Make(files);
        EXPECT_EQ(FolderHasPictures(Folder(files)), c.Counts);
    }
}

// Only the four picture extensions count, in any letter case, and only as the last one.
TEST(FolderPictures, TheNameDecidesByItsLastExtension)
{
    const struct {
        const char* Name;
        bool Picture;
    } cases[] = {
        {"cover.jpg", true},      {"COVER.JPEG", true},  {"обложка.Png", true}, {"a.gif", true},
        {".png", true},           {"cover.jpegx", false}, {"cover.jpe", false}, {"cover.png.txt", false},
        {"cover", false},         {"cover.", false},      {"png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestFolder files;
        files.Write(QStringLiteral("a.mp3"), "x");
        files.Write(QString::fromUtf8(c.Name), "x");
        EXPECT_EQ(FolderHasPictures(Folder(files)), c.Picture);
        EXPECT_EQ(HasPictureExtension(QString::fromUtf8(c.Name)), c.Picture);
    }
}
