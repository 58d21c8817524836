// A WMA tag write stopped at any point leaves the old file or the new one, never a mix, and
// the audio after the header is byte for byte what it was. Each case runs once to learn the
// new file, then again in a child process stopped before its first, second, ... change to disk.
#include "AsfTestFiles.h"
#include "TagWMA.h"
#include "WriteSteps.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace AsfTest;

namespace {

using TTagChange = std::function<void(TTagWMA&)>;

bool Write(const QByteArray& Name, const TTagChange& Change, bool Remove)
{
    TTagWMA tag(true);
    if (!tag.ReadFromFile(Name))
        return false;
    if (Remove)
        return tag.RemoveTag(Name);
    Change(tag);
    return tag.SaveTag(Name);
}

// The exit code of a child that writes and is stopped before step Step.
int WriteStopped(const QByteArray& Name, const TTagChange& Change, bool Remove, int Step)
{
    const pid_t child = fork();
    if (child == 0) {
        WriteSteps::StopBeforeStep(Step);
        _exit(Write(Name, Change, Remove) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(WMAInterruptedWrite, EveryStopLeavesTheOldOrTheNewFile)
{
    const QByteArray header = Header({FileProperties(30000000, 0, 64000), StreamProperties(2, 44100),
                                      ContentDescription({"Old title", "Old artist"}),
                                      ExtendedDescription({Text("WM/AlbumTitle", QString(300, 'a'))})});
    const struct {
        const char* What;
        TTagChange Change;
        bool Remove;
    } cases[] = {
        {"shrunk in place", [](TTagWMA& t) { t.SetField(tfAlbum, "short"); }, false},
        {"grown through a copy", [](TTagWMA& t) { t.SetField(tfLyrics, QByteArray(5000, 'l')); }, false},
        {"removed", nullptr, true},
    };
    TTestFolder folder;
    const QByteArray old = header + Audio();
    for (const auto& c : cases) {
        const QByteArray expectedName = folder.Write(QStringLiteral("expected.wma"), old);
        ASSERT_TRUE(Write(expectedName, c.Change, c.Remove)) << c.What;
        const QByteArray newFile = TTestFolder::Contents(expectedName);
        ASSERT_NE(newFile, old) << c.What;
        EXPECT_TRUE(newFile.endsWith(Audio())) << c.What;

        bool finished = false;
        for (int step = 1; step <= 20 && !finished; ++step) {
            const QByteArray name = folder.Write(QStringLiteral("stopped.wma"), old);
            const int code = WriteStopped(name, c.Change, c.Remove, step);
            const QByteArray now = TTestFolder::Contents(name);
            EXPECT_TRUE(now == old || now == newFile) << c.What << ", stopped before step " << step;
            finished = code == 0;
            EXPECT_TRUE(finished || code == 77) << c.What << ", exit code " << code;
            if (finished) {
                EXPECT_EQ(now, newFile) << c.What;
            }
            QFile::remove(folder.Path(QStringLiteral("stopped.wma~")));
        }
        EXPECT_TRUE(finished) << c.What;
    }
}
