/*
 * Decodes a fixed 23-byte header behind the ID3v2 tag and derives duration and bit rate from it.
 * All header fields are checked before any is stored, so a rejected header leaves the reset values
 * in place. A missing signature or a length of zero fails the read.
 */
#include "AudioOptimFrog.h"

#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <array>
#include <cmath>

namespace {

constexpr int HeaderSize = 23;
// Sample types 8 to 10 are floating-point samples.
constexpr std::array<uint16_t, 11> BitsOfSampleType = {8, 8, 16, 16, 24, 24, 32, 32, 32, 32, 32};

bool ReadOptimFrogFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile, {tkID3v1, tkID3v2, tkAPE});
    if (!file)
        return false;
    const QByteArray stored = file.Read(LoadedTagSize(AudioFile, tkID3v2), HeaderSize);
    const TByteView header(stored);
    if (stored.size() < HeaderSize || !header.Matches(0, "OFR "))
        return false;
    // The length is a 48-bit number: the low 32 bits at offset 8, the high 16 at 12.
    const uint64_t length = uint64_t(header.U16LE(12)) << 32 | header.U32LE(8);
    const uint8_t sampleType = header.U8(14);
    const uint8_t channelMode = header.U8(15);
    const int32_t sampleRate = int32_t(header.U32LE(16));
    const uint8_t compression = header.U8(22);
    // These checks also keep the table index below in range and the later division by the sample
    // rate valid.
    if (sampleRate <= 0 || sampleType >= BitsOfSampleType.size() || channelMode >= 2 || compression / 8 >= 10)
        return true;
    // The length counts the samples of all channels.
    AudioFile.SampleCount = int64_t(length >> channelMode);
    AudioFile.SampleRate = uint32_t(sampleRate);
    AudioFile.Channels = uint16_t(channelMode + 1);
    AudioFile.BitsPerSample = BitsOfSampleType[sampleType];
    // Stereo example: a length of 5292000 shifted by 1 gives 2646000 samples, 60 s at 44100 Hz.
    AudioFile.Duration = double(AudioFile.SampleCount) / sampleRate;
    if (AudioFile.Duration <= 0)
        return false;
    const int64_t audio = UntaggedBytes(AudioFile);
    // Rounds bytes per millisecond before multiplying by 8, so the rate is a multiple of 8.
    AudioFile.BitRate = RoundedValue(double(audio - HeaderSize) / (AudioFile.Duration * 1000)) * 8;
    return true;
}

} // namespace

bool ReadOptimFrog(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadOptimFrogFile, Name, AudioFile);
}
