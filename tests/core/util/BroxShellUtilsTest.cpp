/*
 * Runs the shell helpers without touching a real desktop: drive questions and file operations go
 * to a fake machine, program starts to a recording launcher, and folder choices to scripted
 * questions. The fixture makes its own drive table the current one, through which paths such as
 * "D:\" lead to folders of the fake machine. The tests then check return values together with what
 * was recorded or what is left on the stick.
 */
#include "util/BroxShellUtils.h"

#include "FakeDesktop.h"
#include "FakeMachine.h"
#include "platform/DesktopLauncher.h"
#include "platform/Trash.h"
#include "ScriptedQuestions.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The helpers run against the fake machine's drives: C:, stick D:, CD E:, Z:.
class BroxShellUtilsTest : public ::testing::Test, public TFakeMachine {
protected:
    // Base classes are constructed before members, so the machine's Environment and Hive exist
    // when Table is built from them.
    BroxShellUtilsTest() : Table(Environment, Hive) { TDriveTable::SetCurrent(&Table); }
    // The destructor body runs before members are destroyed, so the current table is withdrawn
    // while Table is still alive and no pointer to a dead one remains.
    ~BroxShellUtilsTest() override { TDriveTable::SetCurrent(nullptr); }

    QByteArray ReadStick(const QString& name) const
    {
        QFile file(Stick + QLatin1Char('/') + name);
        // The marker tells a file that cannot be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TDriveTable Table;
};

} // namespace

TEST_F(BroxShellUtilsTest, DriveQuestions)
{
    // Letters are accepted in either case. A path that starts with "\" and names no drive gets the
    // same 10 as a share, the empty path gives -1, and Q:, which the machine does not have, gives
    // 1.
    const struct {
        const char* Path;
        int32_t Type;
    } types[] = {
        {"", -1},          {"\\\\server\\share\\a.mp3", 10}, {"\\a.mp3", 10}, {"C:\\Music\\a.mp3", 3},
        {"d:\\a.mp3", 2},  {"E:\\", 5},                      {"Q:\\a.mp3", 1}, {"Z:", 3},
    };
    for (const auto& c : types)
        EXPECT_EQ(PathDriveType(QString::fromUtf8(c.Path)), c.Type) << c.Path;
    // The order is part of the result: the CD's letter comes before the stick's.
    EXPECT_EQ(RemovableDriveLetters(), QStringLiteral("ED"));
    EXPECT_TRUE(DriveReady(QLatin1Char('d')));
    EXPECT_FALSE(DriveReady(QLatin1Char('Q')));
    EXPECT_EQ(DriveVolumeLabel(QLatin1Char('D')), QStringLiteral("MY STICK"));
    EXPECT_EQ(DriveVolumeLabel(QLatin1Char('Q')), QString());
}

TEST_F(BroxShellUtilsTest, ShowFileInExplorerOpensNothingForAMissingFile)
{
    // The launcher has to exist before the calls, as it records what would otherwise be opened.
    TRecordingLauncher launcher;
    WriteFile(QStringLiteral("media/user/STICK/a b.mp3"), "x");
    EXPECT_FALSE(ShowFileInExplorer(QStringLiteral("D:\\missing.mp3")));
    EXPECT_TRUE(launcher.Calls.isEmpty());
    // The request differs from the file's name in case. The launcher must receive the name as it
    // is on disk, "a b.mp3", since a case-sensitive file system would not find the other spelling.
    EXPECT_TRUE(ShowFileInExplorer(QStringLiteral("D:\\A B.MP3")));
    EXPECT_EQ(launcher.Calls, QStringList{QStringLiteral("show ") + QUrl::fromLocalFile(Stick + QStringLiteral("/a b.mp3")).toString()});
}

TEST_F(BroxShellUtilsTest, ElevatedProgramsGetTheirParametersAsSeparateArguments)
{
    TRecordingLauncher launcher;
    // The quotes group an argument and are then dropped. The backslash before the closing quote of
    // "D:\new;folder\" is kept as part of the path and does not escape the quote, and the
    // semicolon does not split anything.
    EXPECT_TRUE(ShellExecuteElevated(QStringLiteral("/usr/bin/env"),
                                     QStringLiteral("\"C:\\a b\\x.dll\" \"D:\\new;folder\\\" /h /y")));
    EXPECT_EQ(launcher.Calls, QStringList({QStringLiteral("pkexec"), QStringLiteral("/usr/bin/env"),
                                           QStringLiteral("C:\\a b\\x.dll"), QStringLiteral("D:\\new;folder\\"),
                                           QStringLiteral("/h"), QStringLiteral("/y")}));
}

TEST_F(BroxShellUtilsTest, CopiesAndRemovals)
{
    WriteFile(QStringLiteral("media/user/STICK/base.v1.dkb"), "catalogue");
    // An older backup is put in the way to show that the copy replaces it. The name has two dots:
    // just the last extension is exchanged, so "base.v1.dkb" becomes "base.v1.dkbbak".
    WriteFile(QStringLiteral("media/user/STICK/base.v1.dkbbak"), "old backup");
    ASSERT_TRUE(CopyFileToExt(QStringLiteral("D:\\base.v1.dkb"), QStringLiteral(".dkbbak")));
    EXPECT_EQ(ReadStick(QStringLiteral("base.v1.dkbbak")), QByteArray("catalogue"));

    ASSERT_TRUE(RemoveFile(QStringLiteral("D:\\base.v1.dkbbak"), false));
    EXPECT_EQ(ReadStick(QStringLiteral("base.v1.dkbbak")), QByteArray("<missing>"));
    // With the file gone, a second removal reports failure.
    EXPECT_FALSE(RemoveFile(QStringLiteral("D:\\base.v1.dkbbak"), false));

    // The stick lies on the test's own file system, so the file goes to the test's home trash.
    ASSERT_TRUE(RemoveFile(QStringLiteral("D:\\base.v1.dkb"), true));
    EXPECT_EQ(ReadStick(QStringLiteral("base.v1.dkb")), QByteArray("<missing>"));
    // The trash keeps an info record for each file, named after it; its presence shows that the
    // file was moved there and not simply deleted.
    EXPECT_TRUE(QFile::exists(HomeTrashFolder() + QStringLiteral("/info/base.v1.dkb.trashinfo")));
    EXPECT_FALSE(RecycleFile(QStringLiteral("D:\\base.v1.dkb")));
}

TEST(BroxShellUtils, SelectFolderRemembersTheLastChoice)
{
    {
        // Answers are used up in the order given, and an empty optional stands for a cancelled
        // dialog. The block ends this object's life, so the call after it finds nobody to ask.
        TScriptedQuestions questions;
        questions.Answer(std::optional<QString>(QStringLiteral("D:\\Music")));
        questions.Answer(std::optional<QString>());
        questions.Answer(std::optional<QString>());
        EXPECT_EQ(SelectFolder(QStringLiteral("Выбирите каталог"), 64, QStringLiteral("C:\\Start")),
                  QStringLiteral("D:\\Music"));
        // With no start path the last chosen folder is proposed. Cancelling does not clear it, so
        // the third question starts at "D:\Music" as well.
        EXPECT_EQ(SelectFolder(QStringLiteral("Выбирите каталог"), 64, QString()), QString());
        // Adding 512 takes away the permission to create folders, so the last recorded flags are
        // 0.
        EXPECT_EQ(SelectFolder(QStringLiteral("Выбирите каталог"), 64 | 512, QString()), QString());
        EXPECT_EQ(questions.Asked, QStringList(3, QStringLiteral("Выбирите каталог")));
        EXPECT_EQ(questions.StartPaths,
                  QStringList({QStringLiteral("C:\\Start"), QStringLiteral("D:\\Music"), QStringLiteral("D:\\Music")}));
        EXPECT_EQ(questions.FolderFlags, (std::vector<uint32_t>{kxfoAllowCreate, kxfoAllowCreate, 0}));
    }
    // Nobody to ask: cancelled.
    EXPECT_EQ(SelectFolder(QStringLiteral("x"), 64, QString()), QString());
}

TEST(BroxShellUtils, SmallAnswers)
{
    EXPECT_EQ(SystemErrorText(2), QStringLiteral("Не удается найти указанный файл."));
    EXPECT_EQ(SystemErrorText(0xDEADBEEF), QString());
    EXPECT_TRUE(TempFolder().endsWith(QLatin1Char('\\')));
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(IsSubFolderEntry(QFileInfo(dir.filePath(QStringLiteral("sub")))));
    EXPECT_FALSE(IsSubFolderEntry(QFileInfo(dir.filePath(QStringLiteral("file")))));
    // The "." entry is a directory too, but must not count as a subfolder, or a recursive walk
    // would enter the same folder again.
    EXPECT_FALSE(IsSubFolderEntry(QFileInfo(dir.filePath(QStringLiteral(".")))));
}
