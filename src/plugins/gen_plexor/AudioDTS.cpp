/*
 * Takes its values from bit fields at fixed positions behind the four sync bytes, mostly as
 * indexes into the tables below. A zero in the rate tables marks a code that makes the reader give
 * up. Values are stored as they are decoded, so a failed read can leave some of them set.
 */
#include "AudioDTS.h"

#include "AudioBits.h"
#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <array>
#include <cmath>

namespace {

// The furthest field read is bits 111 to 113, which ends in the fifteenth byte.
constexpr int HeaderSize = 15;
constexpr std::array<uint16_t, 16> ChannelsOfMode = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
constexpr std::array<uint32_t, 16> SampleRates = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                                  44100, 0,    0,     12000, 24000, 48000, 0,     0};
constexpr std::array<double, 32> BitRates = {32,   56,   64,   96,   112,  128,  192,  224,  256,  320, 384,
                                             448,  512,  576,  640,  768,  960,  1024, 1152, 1280, 1344, 1408,
                                             1411.2, 1472, 1536, 1920, 2048, 3072, 3840, 0,  0,    0};
constexpr std::array<uint16_t, 8> BitsOfResolution = {16, 16, 20, 20, 24, 24, 24, 16};

bool ReadDTSFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile);
    if (!file)
        return false;
    const QByteArray stored = file.Read(0, HeaderSize);
    const TByteView bytes(stored);
    const TBitReader header(bytes);
    if (!bytes.Matches(0, "\x7F\xFE\x80\x01"))
        return false;
    const bool normalFrame = header.Bits(32, 1) != 0;
    // A normal frame has to store 31 here, meaning 32 samples; other frames skip the test.
    if (normalFrame && header.Bits(33, 5) + 1 != 32)
        return false;
    // Six bits reach 63 but the table lists 16 arrangements, so the range is checked; the four-bit
    // and five-bit rate codes cannot leave their tables.
    const uint32_t mode = header.Bits(60, 6);
    if (mode >= ChannelsOfMode.size())
        return false;
    AudioFile.Channels = ChannelsOfMode[mode];
    AudioFile.SampleRate = SampleRates[header.Bits(66, 4)];
    if (AudioFile.SampleRate == 0)
        return false;
    AudioFile.BitRate = RoundedValue(BitRates[header.Bits(70, 5)]);
    // Zero is refused because the duration below divides by the bit rate.
    if (AudioFile.BitRate == 0)
        return false;
    // The source resolution follows the header check word when the frame carries one.
    const bool checked = header.Bits(38, 1) != 0;
    // The check word is 16 bits long and moves the field from bit 95 to bit 111.
    AudioFile.BitsPerSample = BitsOfResolution[header.Bits(checked ? 111 : 95, 3)];
    AudioFile.Duration = double(AudioFile.FileSize) * 8 / (AudioFile.BitRate * 1000.0);
    return true;
}

} // namespace

bool ReadDTS(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadDTSFile, Name, AudioFile);
}
