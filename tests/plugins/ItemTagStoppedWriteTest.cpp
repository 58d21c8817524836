// An APE, Vorbis comment or TwinVQ write stopped before any of its changes to disk leaves the
// old file or the new one whole. Each case runs once to learn the new file, then in child
// processes stopped before the first, second, ... change.
#include "ItemTagTools.h"
#include "PlexorTestFiles.h"
#include "TagAPE.h"
#include "TagTwinVQ.h"
#include "TagVorbis.h"

#include <QTemporaryDir>

namespace {

template <class TTag>
std::function<bool(const QByteArray&)> SetField(TTagField Field, const QByteArray& Value)
{
    return [Field, Value](const QByteArray& Name) {
        TTag tag;
        return tag.ReadFromFile(Name) && (tag.SetField(Field, Value), tag.SaveTag(Name));
    };
}

template <class TTag>
std::function<bool(const QByteArray&)> Remove()
{
    return [](const QByteArray& Name) {
        TTag tag;
        return tag.ReadFromFile(Name) && tag.RemoveTag(Name);
    };
}

QByteArray FixtureBytes(const char* Name)
{
    return TTestFolder::Contents(PackFileName(ItemFixture(QString::fromLatin1(Name))));
}

QByteArray TwinVQFile()
{
    const QByteArray comm = QByteArray("COMM\0\0\0\x04\0\0\0\x01", 12);
    const QByteArray name = QByteArray("NAME\0\0\0\x03Old", 11);
    return "TWIN97012000" + QByteArray("\0\0\0\x17", 4) + comm + name + "DATA" + FillerBytes(3000);
}

} // namespace

TEST(ItemTagStoppedWrite, EveryStopLeavesTheOldOrTheNewFile)
{
    const struct {
        const char* What;
        QByteArray Old;
        std::function<bool(const QByteArray&)> Write;
    } cases[] = {
        {"APE rewritten before ID3v1", FixtureBytes("ape_id3v1.mp3"), SetField<TTagAPE>(tfTitle, "New")},
        {"APE removed", FixtureBytes("ape.mp3"), Remove<TTagAPE>()},
        {"FLAC comment", FixtureBytes("tagged.flac"), SetField<TTagVorbis>(tfTitle, "New")},
        {"FLAC comment added", FixtureBytes("nocomment.flac"), SetField<TTagVorbis>(tfTitle, "New")},
        {"Ogg comment in its page", FixtureBytes("tagged.ogg"), SetField<TTagVorbis>(tfTitle, "New")},
        {"Ogg pages renumbered", FixtureBytes("plain.ogg"),
         SetField<TTagVorbis>(tfLyrics, QByteArray("la ").repeated(40000))},
        {"TwinVQ chunks", TwinVQFile(), SetField<TTagTwinVQ>(tfTitle, "New title")},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray expectedName = folder.Write(QStringLiteral("expected"), c.Old);
        ASSERT_TRUE(c.Write(expectedName)) << c.What;
        const QByteArray newFile = TTestFolder::Contents(expectedName);
        ASSERT_NE(newFile, c.Old) << c.What;

        bool finished = false;
        for (int step = 1; step <= 40 && !finished; ++step) {
            const QByteArray name = folder.Write(QStringLiteral("stopped"), c.Old);
            const int code = RunStoppedWrite([&] { return c.Write(name); }, step);
            const QByteArray now = TTestFolder::Contents(name);
            EXPECT_TRUE(now == c.Old || now == newFile) << c.What << ", stopped before step " << step;
            finished = code == 0;
            EXPECT_TRUE(finished || code == 77) << c.What << ", exit code " << code;
            if (finished)
                EXPECT_EQ(now, newFile) << c.What;
            QFile::remove(folder.Path(QStringLiteral("stopped~")));
        }
        EXPECT_TRUE(finished) << c.What;
    }
}
