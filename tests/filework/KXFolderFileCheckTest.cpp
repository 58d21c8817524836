// The existence check of a run's files, neighbours in one folder after the other: what it
// answers for each kind of entry, and that it follows what the disk holds now, not what it
// held when the folder was first looked at.
#include "filework/KXFolderFileCheck.h"

#include "UpdateRunTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FolderFileCheck, AnswersForEveryKindOfEntry)
{
    QTemporaryDir dir;
    Touch(dir.filePath("song.mp3"));
    Touch(dir.filePath("Кино — Группа крови.mp3"));
    Touch(dir.filePath("Upper.MP3"));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.mp3")));
    ASSERT_TRUE(QFile::link(dir.filePath("song.mp3"), dir.filePath("link.mp3")));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.mp3"), dir.filePath("broken.mp3")));
    const struct {
        const char* Name;
        bool Exists;
    } cases[] = {
        {"song.mp3", true},
        {"Кино — Группа крови.mp3", true},
        {"upper.mp3", true}, // found by the look-up without case
        {"folder.mp3", true},
        {"link.mp3", true},
        {"broken.mp3", false},
        {"missing.mp3", false},
    };
    TKXFolderFileCheck files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(files.Exists(WindowsPath(dir.filePath(QString::fromUtf8(c.Name)))), c.Exists);
    }
}

TEST(FolderFileCheck, AFileRemovedOrAddedAfterItsNeighbourIsSeen)
{
    QTemporaryDir dir;
    Touch(dir.filePath("a.mp3"));
    Touch(dir.filePath("b.mp3"));
    TKXFolderFileCheck files;
    EXPECT_TRUE(files.Exists(WindowsPath(dir.filePath("a.mp3"))));
    ASSERT_TRUE(QFile::remove(dir.filePath("b.mp3")));
    EXPECT_FALSE(files.Exists(WindowsPath(dir.filePath("b.mp3"))));
    Touch(dir.filePath("c.mp3"));
    EXPECT_TRUE(files.Exists(WindowsPath(dir.filePath("c.mp3"))));
}
