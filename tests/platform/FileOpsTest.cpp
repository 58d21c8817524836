/*
 * Checks copying and moving files with progress reports, cancelling and Windows-style error codes.
 * Each file test works in its own temporary folder and judges the result by what is on disk, by
 * the return value and by the last system error, which the calls leave behind as shared state. The
 * last test covers how error codes turn into texts and how host errno values turn into codes.
 */
#include "platform/FileOps.h"
#include "platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class FileOpsTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker for a file that can't be opened keeps a missing file apart from an empty one.
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Hidden entries are listed too, so a leftover temporary file with a dot name would show up.
    QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    QTemporaryDir FDir;
    // Leading dash, spaces, both kinds of quotes and Cyrillic letters in one name would break code
    // that passes it through a shell or takes it for an option.
    const QString Odd = QStringLiteral("-Кино \"Группа крови\" 'x'.mp3");
};

} // namespace

TEST_F(FileOpsTest, CopyReportsProgressAndKeepsContentAndTime)
{
    // The 17 extra bytes make the size odd, so a copy in blocks of even size ends with a short
    // one.
    const QByteArray data(3 * 1024 * 1024 + 17, 'k');
    Write(QStringLiteral("source.mp3"), data);
    ::utimensat(AT_FDCWD, QFile::encodeName(Path(QStringLiteral("source.mp3"))).constData(),
                std::array<timespec, 2>{timespec{1000000000, 0}, timespec{1000000000, 0}}.data(), 0);
    // The source's modification time was set far in the past, so a target that merely got the
    // current time would fail the check below.
    QList<int64_t> reports;
    ASSERT_TRUE(CopyFileWithProgress(Path(QStringLiteral("source.mp3")), Path(Odd), TCopyMode::cmOverwrite,
                                     [&](int64_t total, int64_t done) {
                                         EXPECT_EQ(total, data.size());
                                         reports.append(done);
                                         return true;
                                     }));
    EXPECT_EQ(Read(Odd), data);
    EXPECT_EQ(QFileInfo(Path(Odd)).lastModified().toSecsSinceEpoch(), 1000000000);
    // Reporting starts at zero, before any data counts as done, and ends at the full size, so a
    // progress bar covers the whole range.
    EXPECT_EQ(reports.first(), 0);
    EXPECT_EQ(reports.last(), data.size());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(LastSystemError(), errSuccess);
}

TEST_F(FileOpsTest, ACancelledCopyLeavesTheOldTargetAndNoPartialFile)
{
    Write(QStringLiteral("source.mp3"), QByteArray(3 * 1024 * 1024, 's'));
    Write(QStringLiteral("target.mp3"), "old");
    int calls = 0;
    // The callback returns true on its first call and false on its second, so the copy is stopped
    // after it has begun.
    EXPECT_FALSE(CopyFileWithProgress(Path(QStringLiteral("source.mp3")), Path(QStringLiteral("target.mp3")),
                                      TCopyMode::cmOverwrite, [&](int64_t, int64_t) { return ++calls < 2; }));
    EXPECT_EQ(LastSystemError(), errRequestAborted);
    EXPECT_EQ(Read(QStringLiteral("target.mp3")), QByteArray("old"));
    EXPECT_EQ(Entries(), QStringList({QStringLiteral("source.mp3"), QStringLiteral("target.mp3")}));
}

TEST_F(FileOpsTest, FailuresCarryTheSystemErrorCode)
{
    Write(QStringLiteral("a.mp3"), "a");
    Write(QStringLiteral("b.mp3"), "b");
    // An existing target gives a different code for a copy than for a move, and a missing source
    // file is told apart from a missing target folder or drive. Callers can tell these cases apart
    // by the code alone.
    const struct {
        const char* Name;
        std::function<bool()> Call;
        uint32_t Error;
    } cases[] = {
        {"copy onto an existing file when asked not to",
         [&] { return CopyFileWithProgress(Path(QStringLiteral("a.mp3")), Path(QStringLiteral("b.mp3")), TCopyMode::cmFailIfExists); },
         errFileExists},
        {"copy of a missing file",
         [&] { return CopyFileWithProgress(Path(QStringLiteral("none.mp3")), Path(QStringLiteral("c.mp3")), TCopyMode::cmOverwrite); },
         errFileNotFound},
        {"copy into a missing folder",
         [&] { return CopyFileWithProgress(Path(QStringLiteral("a.mp3")), Path(QStringLiteral("no/c.mp3")), TCopyMode::cmOverwrite); },
         errPathNotFound},
        {"copy to an unknown drive",
         [&] { return CopyFileWithProgress(Path(QStringLiteral("a.mp3")), QStringLiteral("Q:\\c.mp3"), TCopyMode::cmOverwrite); },
         errPathNotFound},
        {"move onto an existing file without replacing",
         [&] { return MoveFileWithProgress(Path(QStringLiteral("a.mp3")), Path(QStringLiteral("b.mp3")), mfCopyAllowed); },
         errAlreadyExists},
        {"move of a missing file",
         [&] { return MoveFileWithProgress(Path(QStringLiteral("none.mp3")), Path(QStringLiteral("c.mp3")), mfCopyAllowed); },
         errFileNotFound},
    };
    for (const auto& c : cases) {
        // Resetting the code keeps one case's error from satisfying the check of the next.
        SetLastSystemError(errSuccess);
        EXPECT_FALSE(c.Call()) << c.Name;
        EXPECT_EQ(LastSystemError(), c.Error) << c.Name;
    }
    EXPECT_EQ(Read(QStringLiteral("a.mp3")), QByteArray("a"));
    EXPECT_EQ(Read(QStringLiteral("b.mp3")), QByteArray("b"));
}

TEST_F(FileOpsTest, MoveRenamesReplacesAndChangesLetterCase)
{
    Write(QStringLiteral("a.mp3"), "a");
    Write(QStringLiteral("b.mp3"), "b");
    ASSERT_TRUE(MoveFileWithProgress(Path(QStringLiteral("a.mp3")), Path(Odd), 0));
    // The file from a.mp3 replaces b.mp3, so the final content "a" shows which of the two
    // survived.
    ASSERT_TRUE(MoveFileWithProgress(Path(Odd), Path(QStringLiteral("b.mp3")), mfReplaceExisting));
    // This rename changes letter case alone and passes no replace flag, so the old name must not
    // be taken for an existing target.
    ASSERT_TRUE(MoveFileWithProgress(Path(QStringLiteral("b.mp3")), Path(QStringLiteral("B.MP3")), 0));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("B.MP3")});
    EXPECT_EQ(Read(QStringLiteral("B.MP3")), QByteArray("a"));
}

TEST_F(FileOpsTest, MoveAcrossFileSystemsCopiesThenDeletesTheSource)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/korvex-test-XXXXXX"));
    struct stat here {}, there {};
    // Comparing device numbers proves that the two folders are on different file systems. Without
    // that a plain rename would succeed and the test would show nothing about copying.
    if (!other.isValid() || ::stat(QFile::encodeName(FDir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    Write(QStringLiteral("a.mp3"), QByteArray(100000, 'a'));
    const QString target = other.filePath(Odd);
    // Without leave to copy, the move across devices fails and must keep the source, which the
    // second attempt needs.
    EXPECT_FALSE(MoveFileWithProgress(Path(QStringLiteral("a.mp3")), target, 0));
    EXPECT_EQ(LastSystemError(), errNotSameDevice);
    int64_t last = 0;
    // The callback stores the bytes done and then, through the comma operator, returns true to
    // carry on.
    ASSERT_TRUE(MoveFileWithProgress(Path(QStringLiteral("a.mp3")), target, mfCopyAllowed,
                                     [&](int64_t, int64_t done) { return (last = done), true; }));
    EXPECT_EQ(last, 100000);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a.mp3"))));
    EXPECT_EQ(QFileInfo(target).size(), 100000);
}

TEST(SystemErrors, TextsAndHostErrors)
{
    EXPECT_EQ(SystemErrorMessage(errFileNotFound), QStringLiteral("Не удается найти указанный файл."));
    EXPECT_EQ(SystemErrorMessage(errAccessDenied), QStringLiteral("Отказано в доступе."));
    // A code without a text gives an empty string, not a placeholder.
    EXPECT_EQ(SystemErrorMessage(999999), QString());
    EXPECT_EQ(SystemErrorFromErrno(ENOENT), errFileNotFound);
    EXPECT_EQ(SystemErrorFromErrno(ENOSPC), errDiskFull);
    EXPECT_EQ(SystemErrorFromErrno(EXDEV), errNotSameDevice);
}
