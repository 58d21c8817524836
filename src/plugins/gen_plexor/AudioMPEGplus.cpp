/*
 * Turns the first 32 bytes after the ID3v2 tag into stream values. The tags have to be loaded
 * first, since their sizes place the header and give the audio byte count. VersionOf picks the
 * layout, and a version it does not know ends the read as failed. Layouts that store no bit rate
 * get one computed from audio bytes and frame count, and the duration follows last because it
 * depends on that rate.
 */
#include "AudioMPEGplus.h"

#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <array>

namespace {

constexpr int HeaderSize = 32;
constexpr int SamplesPerFrame = 1152;
constexpr uint32_t MaxBitRate = 480;
constexpr std::array<uint32_t, 4> SampleRates = {44100, 48000, 37800, 32000};
constexpr std::array<const char*, 3> ModeTexts = {"Unknown", "Stereo", "Joint Stereo"};

// The order matters: the reader compares with >= sv7 to choose the header layout.
enum TStreamVersion { svNone, sv4, sv5, sv6, sv7, sv71, sv8 };

TStreamVersion VersionOf(const TByteView& Header)
{
    if (Header.Matches(0, "MP+")) {
        switch (Header.U8(3)) {
        case 0x07: return sv7;
        case 0x17: return sv71;
        case 0x08: return sv8;
        default: return svNone;
        }
    }
    // Without the "MP+" mark the version sits in bits 11 to 20 of the first little-endian word.
    switch ((Header.U32LE(0) >> 11) & 0x3FF) {
    case 4: return sv4;
    case 5: return sv5;
    case 6: return sv6;
    default: return svNone;
    }
}

bool ReadMPEGplusFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile, {tkID3v1, tkID3v2, tkAPE});
    if (!file)
        return false;
    const QByteArray stored = file.Read(LoadedTagSize(AudioFile, tkID3v2), HeaderSize);
    const TByteView header(stored);
    if (stored.size() < HeaderSize)
        return false;
    const TStreamVersion version = VersionOf(header);
    if (version == svNone)
        return false;
    uint32_t frames = 0;
    int mode = 0;
    if (version >= sv7) {
        frames = header.U32LE(4);
        AudioFile.SampleRate = SampleRates[header.U8(10) & 3];
        mode = (header.U8(11) & 0x7F) >= 64 ? 2 : 1;
    } else {
        // The top 9 bits hold the rate, so it is at most 511.
        AudioFile.BitRate = header.U32LE(0) >> 23;
        // Version 4 keeps a 16-bit frame count in the upper half of the word; versions 5 and 6 use
        // all 32 bits.
        frames = version == sv4 ? header.U32LE(4) >> 16 : header.U32LE(4);
        AudioFile.SampleRate = 44100;
        // Bits 16 to 20 belong to the version and are zero for 4 to 6, so only bits 21 and 22
        // decide here.
        mode = (header.U8(2) & 0x7F) == 0 ? 1 : 2;
    }
    AudioFile.BitsPerSample = 16;
    const int64_t audio = UntaggedBytes(AudioFile);
    // Example: 3200000 audio bytes, 7500 frames at 44100 Hz give 130.67, stored as 131 kbit/s.
    if (AudioFile.BitRate == 0 && frames > 0)
        AudioFile.BitRate =
            RoundedValue(double(audio) * 8 * (AudioFile.SampleRate / 1000.0) / frames / SamplesPerFrame);
    // Outside 3 to 480 kbit/s the duration is left unset, yet the read succeeds.
    if (AudioFile.BitRate > 2 && AudioFile.BitRate <= MaxBitRate && frames > 0)
        AudioFile.Duration = double(frames) * SamplesPerFrame / AudioFile.SampleRate;
    AudioFile.ChannelModeText = QString::fromLatin1(ModeTexts[size_t(mode)]);
    AudioFile.Channels = 2;
    return true;
}

} // namespace

bool ReadMPEGplus(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadMPEGplusFile, Name, AudioFile);
}
