/*
 * Starts the built program twice to check what the second start passes to the first. TFirstStart
 * keeps one process running and gathers its output, while RunSecondStart runs another to its end
 * and returns its exit code. The test waits until the first start's window class can be found,
 * makes a catalogue with a 200-character path, then searches the first start's output for what
 * arrived.
 */
#include "mainwindow/KXHandOverProtocol.h"
#include "platform/DriveTable.h"
#include "platform/MessageTarget.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The first start of the real program, ended by the test.
class TFirstStart
{
public:
    TFirstStart()
    {
        FProcess.setProgram(QStringLiteral(KORVEX_PROGRAM));
        FProcess.setArguments({QStringLiteral("-minimize_to_tray")});
        FProcess.start();
    }
    ~TFirstStart()
    {
        // kill() does not wait, so the process gets up to five seconds to be gone before its
        // QProcess is destroyed.
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    bool WaitUntilListening()
    {
        for (int wait = 0; wait < 100; ++wait) {
            if (FindMessageTarget(MainWindowClassName()).IsValid())
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    // Waits until a line of the first start's output holds text.
    QString WaitForLine(const QString& text)
    {
        for (int wait = 0; wait < 50; ++wait) {
            FProcess.waitForReadyRead(100);
            // Reading empties the pipe, so FOutput keeps everything and each round searches it
            // from the start; a line that came earlier is found too. After 50 rounds of at most
            // 100 ms the result is an empty string.
            FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
            for (const QString& line : FOutput.split(u'\n')) {
                if (line.contains(text))
                    return line;
            }
        }
        return {};
    }
    QString Output() const { return FOutput; }

private:
    QProcess FProcess;
    QString FOutput;
};

int RunSecondStart(const QStringList& arguments)
{
    QProcess second;
    second.start(QStringLiteral(KORVEX_PROGRAM), arguments);
    // This is also false when the program could not be started, so -1 covers that as well as a run
    // of over 30 seconds.
    if (!second.waitForFinished(30000)) {
        second.kill();
        return -1;
    }
    return second.exitCode();
}

// A catalogue file whose path in the program's form is exactly length characters long.
QString CyrillicCatalogue(const QTemporaryDir& dir, int length, QString& programPath)
{
    const QString prefix = TDriveTable::Current().ToWindowsPath(dir.path()) + u'\\';
    // With a prefix of 40 characters and a length of 200, rest is 155: 77 for the folder, 78 for
    // the name, and 40 + 77 + 1 + 78 + 4 = 200.
    const int rest = length - int(prefix.size()) - 1 - 4; // a separator and ".dkb"
    const QString words = QStringLiteral("Моя музыкальная коллекция Ёлка и Щука ").repeated(8);
    // trimmed() drops spaces at the ends, and the padding letters restore the exact count.
    const QString folder = words.left(rest / 2).trimmed().leftJustified(rest / 2, u'ж');
    const QString name = words.mid(3, rest - rest / 2).trimmed().leftJustified(rest - rest / 2, u'я');
    QDir(dir.path()).mkpath(folder);
    const QString host = dir.path() + u'/' + folder + u'/' + name + QStringLiteral(".dkb");
    QFile file(host);
    file.open(QIODevice::WriteOnly);
    programPath = prefix + folder + u'\\' + name + QStringLiteral(".dkb");
    return host;
}

} // namespace

TEST(KXHandOverProcessTest, ASecondStartHandsALongCyrillicPathToTheFirstAndEnds)
{
    TFirstStart first;
    ASSERT_TRUE(first.WaitUntilListening()) << first.Output().toStdString();

    QTemporaryDir dir;
    QString programPath;
    const QString host = CyrillicCatalogue(dir, 200, programPath);
    ASSERT_EQ(programPath.size(), 200);
    ASSERT_TRUE(QFile::exists(host));

    EXPECT_EQ(RunSecondStart({QStringLiteral("-no_activate"), host}), 0);
    const QString opened = first.WaitForLine(QStringLiteral("Открыть каталог: "));
    // The first colon belongs to the label and comes before the drive's; + 2 skips it and the
    // space.
    EXPECT_EQ(opened.mid(opened.indexOf(u':') + 2), programPath) << first.Output().toStdString();

    // Without a switch the path stays behind: only the window comes forward.
    EXPECT_EQ(RunSecondStart({host}), 0);
    EXPECT_FALSE(first.WaitForLine(QStringLiteral("На передний план")).isEmpty());
    EXPECT_EQ(first.Output().count(QStringLiteral("Открыть каталог: ")), 1);
}
