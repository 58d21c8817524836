// A write that is stopped at any point leaves the old file or the new one, never a mix, and
// the audio between the tags stays byte for byte. Each case is run once to learn the new
// file, then again in a child process stopped before its first, second, ... change to disk.
#include "ID3v2Header.h"
#include "ID3v2TestTags.h"
#include "PlexorTestFiles.h"
#include "StoppedWrite.h"
#include "TagID3v1.h"
#include "TagID3v2.h"

#include <functional>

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
        const QByteArray newFile = ExpectEveryStopLeavesOldOrNew(folder, QStringLiteral("stopped.mp3"), c.Old, c.Write,
                                                                 c.What, 20);
        ASSERT_FALSE(newFile.isEmpty()) << c.What;
        const QByteArray newName = folder.Write(QStringLiteral("new.mp3"), newFile);
        EXPECT_EQ(newFile.mid(ID3v2SizeOf(newName), audio.size()), audio) << c.What;
    }
}
