/*
 * Builds an audio-file object from the format tables and forwards reads to the reader stored in
 * it. CreateAudioFile comes first, then LeavePictureDataUnread if wanted, then ReadAudioFile,
 * whose reader fills the same object. The tag slots are indexed by tag kind throughout, and an
 * empty slot means the object has no such tag.
 */
#include "AudioFile.h"

#include "AudioFormats.h"
#include "AudioReaders.h"
#include "TagFactory.h"

std::unique_ptr<TAudioFile> CreateAudioFile(TAudioFormat Format)
{
    if (Format >= afUnknown)
        return nullptr;
    auto file = std::make_unique<TAudioFile>();
    const TTagKindSet kinds = TagKindsOfFormat(Format);
    for (int kind = 0; kind < TagSlotCount; ++kind) {
        if (!(kinds & KindBit(TTagKind(kind))))
            continue;
        file->TagSlots[kind] = CreateTag(TTagKind(kind));
        // TagKinds is built from the slots really filled, so a kind for which CreateTag returns
        // nothing is left out of it.
        if (file->TagSlots[kind])
            file->TagKinds |= KindBit(TTagKind(kind));
    }
    file->Format = Format;
    file->Reader = ReaderOfFormat(Format);
    return file;
}

void LeavePictureDataUnread(TAudioFile& AudioFile)
{
    for (auto& tag : AudioFile.TagSlots)
        if (tag)
            tag->ReadsPictureData = false;
}

bool ReadAudioFile(TAudioFile& AudioFile, const QByteArray& Name)
{
    return AudioFile.Reader && AudioFile.Reader(Name, AudioFile);
}

void ResetAudioFile(TAudioFile& AudioFile, TTagKindSet ReadNext)
{
    for (int kind = 0; kind < TagSlotCount; ++kind)
        if (AudioFile.TagSlots[kind] && !(ReadNext & KindBit(TTagKind(kind))))
            AudioFile.TagSlots[kind]->ResetTag();
    // Format, Reader, TagKinds and the tag objects themselves stay, so the object can be read
    // again.
    AudioFile.BitsPerSample = 0;
    AudioFile.Channels = 0;
    AudioFile.SampleCount = 0;
    AudioFile.FileSize = 0;
    AudioFile.BitRate = 0;
    AudioFile.SampleRate = 0;
    AudioFile.Duration = -1.0;
    AudioFile.ChannelModeText.clear();
}

// The slot keeps ownership; the pointer must not be deleted or outlive the audio file.
TTagBase* TagOf(const TAudioFile& AudioFile, TTagKind Kind)
{
    return Kind < TagSlotCount ? AudioFile.TagSlots[Kind].get() : nullptr;
}

QString ChannelModeTextOf(const TAudioFile& AudioFile)
{
    if (!AudioFile.ChannelModeText.isEmpty())
        return AudioFile.ChannelModeText;
    switch (AudioFile.Channels) {
    case 0: return QStringLiteral("Unknown");
    case 1: return QStringLiteral("Mono");
    case 2: return QStringLiteral("Stereo");
    default: return QStringLiteral("Multichannel");
    }
}
