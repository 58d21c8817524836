// A write that is stopped at any point leaves the old file or the new one, never a mix, and
// the audio between the tags stays byte for byte. Each case is run once to learn the new
// file, then again in a child process stopped before its first, second, ... change to disk.
#include "ID3v2Header.h"
#include "ID3v2TestTags.h"
#include "PlexorTestFiles.h"
#include "TagID3v1.h"
#include "TagID3v2.h"
#include "WriteSteps.h"

#include <QFile>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TWrite = std::function<bool(const QByteArray& Name)>;

QByteArray Lyrics3(const QByteArray& Fields)
{
    const QByteArray body = "LYRICSBEGIN" + Fields;
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray ID3v1(const QByteArray& Title)
{
    QByteArray tag = "TAG" + QByteArray(125, '\0');
    tag.replace(3, Title.size(), Title);
    return tag;
}

template <class TTag>
TWrite SetTitle(const QByteArray& Title)
{
    return [Title](const QByteArray& Name) {
        TTag tag;
        return tag.ReadFromFile(Name) && (tag.SetField(tfTitle, Title), tag.SaveTag(Name));
    };
}

template <class TTag>
TWrite Remove()
{
    return [](const QByteArray& Name) {
        TTag tag;
        return tag.ReadFromFile(Name) && tag.RemoveTag(Name);
    };
}

TWrite SetLyrics(const QByteArray& Text)
{
    return [Text](const QByteArray& Name) {
        TTagID3v1 tag;
        return tag.ReadFromFile(Name) && (tag.Lyrics.SetField(tfLyrics, Text), tag.SaveTag(Name));
    };
}

// Runs Write in a child stopped before step Step; returns the child's exit code.
int RunStopped(const TWrite& Write, const QByteArray& Name, int Step)
{
    const pid_t child = fork();
    if (child == 0) {
        WriteSteps::StopBeforeStep(Step);
        _exit(Write(Name) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(InterruptedWrite, EveryStopLeavesTheOldOrTheNewFile)
{
    const QByteArray audio = FillerBytes(20000);
    const QByteArray smallTag = ID3v2Tag(3, Frame3("TIT2", Text(0, "Old")) + Frame3("PRIV", "keep"), 1000);
    const struct {
        const char* What;
        QByteArray Old;
        TWrite Write;
    } cases[] = {
        {"ID3v2 in place", smallTag + audio + ID3v1("v1"), SetTitle<TTagID3v2>("New")},
        {"ID3v2 rebuilt", smallTag + audio, SetTitle<TTagID3v2>(QByteArray(3000, 'N'))},
        {"ID3v2 added", audio, SetTitle<TTagID3v2>("New")},
        {"ID3v2 removed", smallTag + audio, Remove<TTagID3v2>()},
        {"ID3v1 rewritten", audio + ID3v1("Old"), SetTitle<TTagID3v1>("New")},
        {"ID3v1 added", audio, SetTitle<TTagID3v1>("New")},
        {"ID3v1 removed with Lyrics3", audio + Lyrics3("ETT00003Old") + ID3v1("Old"), Remove<TTagID3v1>()},
        {"Lyrics3 grown", audio + Lyrics3("ETT00003Old") + ID3v1("Old"), SetLyrics("Long lyrics text")},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray expectedName = folder.Write(QStringLiteral("expected.mp3"), c.Old);
        ASSERT_TRUE(c.Write(expectedName)) << c.What;
        const QByteArray newFile = TTestFolder::Contents(expectedName);
        ASSERT_NE(newFile, c.Old) << c.What;
        EXPECT_EQ(newFile.mid(ID3v2SizeOf(expectedName), audio.size()), audio) << c.What;

        bool finished = false;
        for (int step = 1; step <= 20 && !finished; ++step) {
            const QByteArray name = folder.Write(QStringLiteral("stopped.mp3"), c.Old);
            const int code = RunStopped(c.Write, name, step);
            const QByteArray now = TTestFolder::Contents(name);
            EXPECT_TRUE(now == c.Old || now == newFile) << c.What << ", stopped before step " << step;
            finished = code == 0;
            EXPECT_TRUE(finished || code == 77) << c.What << ", exit code " << code;
            if (finished) {
                EXPECT_EQ(now, newFile) << c.What;
            }
            QFile::remove(folder.Path(QStringLiteral("stopped.mp3~")));
        }
        EXPECT_TRUE(finished) << c.What;
    }
}
