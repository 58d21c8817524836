/*
 * Reads one of two header layouts into a common TMonkeyHeader, so that the arithmetic on frames
 * and samples is written once. The six bytes after the ID3v2 tag hold the signature and the
 * version that selects NewHeader or OldHeader. Sample count comes from the frame counts, duration
 * from the sample count, and bit rate from the duration and the bytes left without tags. A header
 * cut short raises a range error, which the guard in ReadMonkey turns into a failed read.
 */
#include "AudioMonkey.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int DescriptorSize = 52;

// BitsPerSample starts at 16 because OldHeader changes it only when a flag asks for 8 or 24.
struct TMonkeyHeader {
    uint16_t BitsPerSample = 16;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t BlocksPerFrame = 0;
    uint32_t FinalFrameBlocks = 0;
    uint32_t TotalFrames = 0;
};

// Version 3980 and later: a descriptor (its own length at offset 8, the header's at 12), then
// the header.
TMonkeyHeader NewHeader(const TFileHandle& File, int64_t Start)
{
    const QByteArray descriptorBytes = File.Read(Start, DescriptorSize);
    const TByteView descriptor(descriptorBytes);
    const uint32_t descriptorSize = descriptor.U32LE(8);
    // Only the first 24 bytes are used, so a longer header is cut; a shorter one fails at the
    // field reads below.
    const uint32_t headerSize = std::min<uint32_t>(descriptor.U32LE(12), 24);
    // The descriptor's own stored length places the header, so a descriptor longer than 52 bytes
    // is stepped over correctly.
    const QByteArray stored = File.Read(Start + descriptorSize, headerSize);
    const TByteView header(stored);
    TMonkeyHeader out;
    out.BlocksPerFrame = header.U32LE(4);
    out.FinalFrameBlocks = header.U32LE(8);
    out.TotalFrames = header.U32LE(12);
    out.BitsPerSample = header.U16LE(16);
    out.Channels = header.U16LE(18);
    out.SampleRate = header.U32LE(20);
    return out;
}

TMonkeyHeader OldHeader(const TFileHandle& File, int64_t Start, uint16_t Version)
{
    // Offsets below count from after the 4-byte signature and 2-byte version.
    const QByteArray stored = File.Read(Start + 6, 30);
    const TByteView header(stored);
    const uint16_t compression = header.U16LE(0);
    const uint16_t flags = header.U16LE(2);
    TMonkeyHeader out;
    out.Channels = header.U16LE(4);
    out.SampleRate = header.U32LE(6);
    out.TotalFrames = header.U32LE(18);
    out.FinalFrameBlocks = header.U32LE(22);
    header.U32LE(26);   // the whole header must be there
    if (flags & 1)
        out.BitsPerSample = 8;
    // Tested second, so 24 bits win when both flags are set.
    if (flags & 8)
        out.BitsPerSample = 24;
    // The old header stores no frame length; it follows from the version, and between 3800 and
    // 3899 also from the compression level.
    if (Version >= 3950)
        out.BlocksPerFrame = 294912;
    else if (Version >= 3900 || (Version >= 3800 && compression == 4000))
        out.BlocksPerFrame = 73728;
    else
        out.BlocksPerFrame = 9216;
    return out;
}

bool ReadMonkeyFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    LoadTagsInOrder(file, AudioFile, {tkID3v2, tkID3v1, tkAPE});
    const int64_t start = LoadedTagSize(AudioFile, tkID3v2);
    const QByteArray signature = file.Read(start, 6);
    if (signature.size() < 6 || !signature.startsWith("MAC "))
        return false;
    const uint16_t version = TByteView(signature).U16LE(4);
    // Each frame but the last is full: 100 frames of 73728 blocks with 1000 in the last give 99 *
    // 73728 + 1000 = 7300072 samples, about 165.5 s at 44100 Hz.
    const TMonkeyHeader header = version >= 3980 ? NewHeader(file, start) : OldHeader(file, start, version);
    AudioFile.SampleRate = header.SampleRate;
    AudioFile.Channels = header.Channels;
    AudioFile.BitsPerSample = header.BitsPerSample;
    // Both factors are 32-bit, so the count fits 64 bits unsigned.
    const uint64_t samples = header.TotalFrames > 0
        ? uint64_t(header.TotalFrames - 1) * header.BlocksPerFrame + header.FinalFrameBlocks
        : 0;
    // The unsigned count can exceed the signed field's range, so it is capped; the duration uses
    // the uncapped count.
    AudioFile.SampleCount = int64_t(std::min<uint64_t>(samples, uint64_t(INT64_MAX)));
    if (header.SampleRate != 0)
        AudioFile.Duration = double(samples) / header.SampleRate;
    // Guards the division: with no samples or no sample rate the bit rate stays as reset and the
    // read still succeeds.
    if (AudioFile.Duration > 0) {
        const int64_t audio = AudioFile.FileSize - start - LoadedTagSize(AudioFile, tkID3v1)
            - LoadedTagSize(AudioFile, tkAPE);
        AudioFile.BitRate = RoundedValue(double(audio) * 8 / AudioFile.Duration / 1000);
    }
    return true;
}

} // namespace

bool ReadMonkey(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadMonkeyFile, Name, AudioFile);
}
