// An APE, Vorbis comment or TwinVQ write stopped before any of its changes to disk leaves the
// old file or the new one whole. Each case runs once to learn the new file, then in child
// processes stopped before the first, second, ... change.
#include "ItemTagTools.h"
#include "PlexorTestFiles.h"
#include "StoppedWrite.h"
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
    for (const auto& c : cases)
        ExpectEveryStopLeavesOldOrNew(folder, QStringLiteral("stopped"), c.Old, c.Write, c.What, 40);
}
