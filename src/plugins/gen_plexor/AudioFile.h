#pragma once
// The audio-file object: every file access of the plug-in goes through one. It is made for
// one audio format, owns one tag object per tag kind the format carries (slot = tag kind),
// and holds the technical values that the format's reader fills in.
//
// Lifecycle: made for one read or write of one file and freed after it; freeing it frees its
// tag objects. Thread rules: never shared between threads.

#include "AudioTypes.h"
#include "TagBase.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

struct TAudioFile;

// A format's reader: technical data and the format's tags of the named (packed) file; true
// when the file was recognised as the format and read.
using TAudioReader = bool (*)(const QByteArray& Name, TAudioFile& AudioFile);

struct TAudioFile {
    std::array<std::unique_ptr<TTagBase>, TagSlotCount> TagSlots;
    TAudioReader Reader = nullptr;
    TTagKindSet TagKinds = 0;
    TAudioFormat Format = afUnknown;
    uint16_t BitsPerSample = 0;
    uint16_t Channels = 0;
    int64_t SampleCount = 0;
    int64_t FileSize = 0;
    uint32_t BitRate = 0;        // kbit/s
    uint32_t SampleRate = 0;     // samples per second
    double Duration = -1.0;      // seconds; -1 when not known
    QString ChannelModeText;
};

// The object for Format with its tag objects and reader; nullptr outside 0 to 15.
std::unique_ptr<TAudioFile> CreateAudioFile(TAudioFormat Format);

// Every tag of the object reads the fields and whether pictures are there, not their bytes
// (TTagBase::ReadsPictureData): for reads that draw no cover.
void LeavePictureDataUnread(TAudioFile& AudioFile);

// Runs the object's reader; false when there is none or it fails.
bool ReadAudioFile(TAudioFile& AudioFile, const QByteArray& Name);

// Every tag reset, Duration -1, the other numbers 0, no channel-mode text. Readers call it first.
// The tags of ReadNext are left as they are: a reader that reads them next, each of which
// resets itself first, need not have them reset twice.
void ResetAudioFile(TAudioFile& AudioFile, TTagKindSet ReadNext = 0);

// The slot object of Kind, or nullptr.
TTagBase* TagOf(const TAudioFile& AudioFile, TTagKind Kind);

// ChannelModeText when set, else "Unknown", "Mono", "Stereo" or "Multichannel" by Channels.
QString ChannelModeTextOf(const TAudioFile& AudioFile);
