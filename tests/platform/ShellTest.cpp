/*
 * Checks the helpers that deal with the desktop: the trash, the file manager and other launched
 * programs, special folders and drive trays. The trash tests move real files and then read what
 * arrived in the trash folder together with its info file. The launcher and eject tests start
 * nothing: they declare a recording launcher, which is not passed to the tested functions but
 * collects their requests in Calls, so it has to exist before the call under test.
 */
#include "FakeDesktop.h"
#include "FakeMachine.h"
#include "platform/DesktopLauncher.h"
#include "platform/DriveTable.h"
#include "platform/MediaEject.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemErrors.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array for a file that cannot be opened, so a missing file fails the comparisons
// with expected content.
QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The home trash is in XDG_DATA_HOME, which the test run points at its own folder.
TEST(Trash, FilesGoToTheHomeTrashWithSpecInfoFiles)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data);
    // Lies inside the data folder and so on the same file system as the home trash. QTemporaryDir
    // does not create missing parents, hence the mkpath before it.
    QTemporaryDir dir(QDir(data).filePath(QStringLiteral("t-XXXXXX")));
    // Combines a leading dash, blanks, quotes, Cyrillic letters and a percent sign, which the info
    // file must encode and the stored file name must keep.
    const QString name = QStringLiteral("-Кино \"Группа\" 100%.mp3");
    const QString file = dir.filePath(name);
    WriteFile(file, "first");
    ASSERT_TRUE(MoveToTrash(file));
    // The same path is trashed twice. The second file gets ".2" before its extension, and the
    // first one is not overwritten.
    WriteFile(file, "second");
    ASSERT_TRUE(MoveToTrash(file));
    EXPECT_FALSE(QFileInfo::exists(file));

    const QString trash = HomeTrashFolder();
    EXPECT_EQ(ReadFile(trash + QStringLiteral("/files/") + name), QByteArray("first"));
    const QString second = QStringLiteral("-Кино \"Группа\" 100%.2.mp3");
    EXPECT_EQ(ReadFile(trash + QStringLiteral("/files/") + second), QByteArray("second"));
    const QString info = QString::fromUtf8(ReadFile(trash + QStringLiteral("/info/") + second + QStringLiteral(".trashinfo")));
    // The slash is excluded from encoding, so the path keeps its separators.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/"));
    // The path is escaped for the pattern so that its dots match only dots, and the anchors rule
    // out extra lines.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[Trash Info\\]\nPath=%1\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                                       .arg(QRegularExpression::escape(encoded)))
                    .match(info)
                    .hasMatch())
        << info.toStdString();
    EXPECT_TRUE(encoded.contains(QLatin1String("%D0%9A"))); // Cyrillic and blanks are escaped
    EXPECT_TRUE(encoded.contains(QLatin1String("%25")));

    EXPECT_FALSE(MoveToTrash(dir.filePath(QStringLiteral("missing.mp3"))));
    EXPECT_EQ(LastSystemError(), errFileNotFound);
}

TEST(Trash, AnotherFileSystemUsesItsOwnTopFolderTrash)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/korvex-test-XXXXXX"));
    struct stat home {}, there {};
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // The trash folder at the top of a file system carries the numeric user id in its name.
    const QString topTrash = QStringLiteral("/dev/shm/.Trash-%1").arg(::getuid());
    // An existing trash also skips the test, because the clean-up below deletes the whole folder
    // and must not remove anyone's files.
    if (!other.isValid() || QFileInfo::exists(topTrash) ||
        ::stat(QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).constData(), &home) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || home.st_dev == there.st_dev)
        GTEST_SKIP() << "needs /dev/shm as a second file system without a trash of its own";
    const QString file = other.filePath(QStringLiteral("a b.mp3"));
    WriteFile(file, "x");
    // The result is kept and checked only after the clean-up, since a failing ASSERT returns at
    // once and would leave the trash folder behind.
    const bool trashed = MoveToTrash(file);
    // In this trash Path is relative to the top of the file system, not absolute as in the home
    // trash.
    const QString relative = QFileInfo(other.path()).fileName() + QStringLiteral("/a%20b.mp3");
    const QByteArray info = ReadFile(topTrash + QStringLiteral("/info/a b.mp3.trashinfo"));
    const QByteArray kept = ReadFile(topTrash + QStringLiteral("/files/a b.mp3"));
    QDir(topTrash).removeRecursively();
    ASSERT_TRUE(trashed);
    EXPECT_TRUE(info.contains("\nPath=" + relative.toUtf8() + "\n")) << info.toStdString();
    EXPECT_EQ(kept, QByteArray("x"));
}

TEST(DesktopLauncher, ShowsOpensAndElevatesWithoutAShell)
{
    TRecordingLauncher launcher;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("-a \"b\" ж.mp3"));
    WriteFile(file, "x");
    const QString url = QUrl::fromLocalFile(file).toString();

    // A missing file is refused before anything is launched.
    EXPECT_FALSE(ShowInFileManager(dir.filePath(QStringLiteral("missing.mp3"))));
    EXPECT_TRUE(launcher.Calls.isEmpty());
    EXPECT_TRUE(ShowInFileManager(file));
    EXPECT_EQ(launcher.Calls, QStringList{QStringLiteral("show ") + url});
    // Without a file manager that selects files, its folder opens.
    launcher.HasFileManager = false;
    launcher.Calls.clear();
    // Takes the Windows form of the path as well. Calls then shows the order: selecting the file
    // is tried first, and the folder is opened after that fails.
    EXPECT_TRUE(ShowInFileManager(TDriveTable::Current().ToWindowsPath(file)));
    EXPECT_EQ(launcher.Calls, QStringList({QStringLiteral("show ") + url,
                                           QStringLiteral("open ") + QUrl::fromLocalFile(dir.path()).toString()}));

    launcher.Calls.clear();
    EXPECT_TRUE(OpenWithDesktop(file));
    EXPECT_TRUE(OpenWithDesktop(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_EQ(launcher.Calls, QStringList({QStringLiteral("open ") + url, QStringLiteral("open https://example.org/a?b=1")}));

    launcher.Calls.clear();
    // The last argument must arrive as one list item with its quotes and semicolon, which a shell
    // would have split.
    EXPECT_TRUE(RunElevated(QStringLiteral("/usr/bin/true"), {QStringLiteral("-x"), QStringLiteral("a \"b\"; rm -rf ~")}));
    EXPECT_EQ(launcher.Calls, QStringList({QStringLiteral("pkexec"), QStringLiteral("/usr/bin/true"), QStringLiteral("-x"),
                                           QStringLiteral("a \"b\"; rm -rf ~")}));
}

TEST(SpecialFolders, WindowsFormsAndExpansion)
{
    const QString temp = TempFolderPath();
    EXPECT_TRUE(temp.endsWith(QLatin1Char('\\')));
    EXPECT_EQ(TDriveTable::Current().ToHostPath(temp), QDir::tempPath() + QLatin1Char('/'));
    // The variable is found although its name is written in lower case.
    EXPECT_EQ(ExpandEnvironmentStrings(QStringLiteral("%appdata%\\Korvex\\config")),
              SpecialFolderPath(TSpecialFolder::sfAppData) + QStringLiteral("\\Korvex\\config"));
    // An unknown variable stays in the text with its percent signs, as does a single percent sign.
    EXPECT_EQ(ExpandEnvironmentStrings(QStringLiteral("%NO_SUCH_VARIABLE%x%")), QStringLiteral("%NO_SUCH_VARIABLE%x%"));
}

TEST(MediaEject, OpensTheTrayOfOpticalAndRemovableDrivesOnly)
{
    TFakeMachine machine;
    TDriveTable table(machine.Environment, machine.Hive);
    TRecordingLauncher launcher;
    // The drive letter is accepted in lower case. Of the three requests only this one leads to a
    // command; the two refusals leave Calls untouched.
    EXPECT_TRUE(EjectMedia(QLatin1Char('e'), table));
    EXPECT_FALSE(EjectMedia(QLatin1Char('C'), table));
    EXPECT_FALSE(EjectMedia(QLatin1Char('Q'), table));
    EXPECT_EQ(launcher.Calls, QStringList({QStringLiteral("eject"), QStringLiteral("/dev/sr0")}));
}
