/*
 * Matches the two sync bytes, then splits the first seven bytes of the file into codes that index
 * the tables below. Both codes are checked before anything derived from them is stored in
 * AudioFile. ReadAC3 runs the parsing through ReadGuarded.
 */
#include "AudioAC3.h"

#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <array>
#include <cmath>

namespace {

constexpr int HeaderSize = 7;
constexpr std::array<uint32_t, 3> SampleRates = {48000, 44100, 32000};
constexpr std::array<uint32_t, 19> BitRates = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                               192, 224, 256, 320, 384, 448, 512, 576, 640};
constexpr std::array<uint16_t, 8> ChannelsOfMode = {2, 1, 2, 3, 3, 4, 4, 5};

// Words (16 bits) of one frame: 1536 samples at the bit rate; at 44.1 kHz the odd codes carry
// the extra word that keeps the average exact.
uint32_t FrameWords(uint32_t FrameSizeCode, uint32_t SampleRateCode)
{
    // Codes come in pairs that share a bit rate: 16 and 17 both give entry 8, 128 kbit/s.
    const uint32_t rate = BitRates[FrameSizeCode / 2];
    switch (SampleRateCode) {
    case 0: return rate * 2;
    // The division drops the fraction, so 128 kbit/s gives 278 words for code 16 and 279 for code
    // 17.
    case 1: return rate * 96000 / 44100 + (FrameSizeCode & 1);
    default: return rate * 3;
    }
}

bool ReadAC3File(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile);
    if (!file)
        return false;
    const QByteArray stored = file.Read(0, HeaderSize);
    const TByteView header(stored);
    if (!header.Matches(0, "\x0B\x77"))
        return false;
    // Byte 4 packs both codes: 0x1C is rate code 0 (48000 Hz) and size code 28 (384 kbit/s).
    const uint32_t rateCode = header.U8(4) >> 6;
    const uint32_t sizeCode = header.U8(4) & 0x3F;
    // The lookups below and in FrameWords rely on this check; the three-bit channel mode always
    // fits its table.
    if (rateCode >= SampleRates.size() || sizeCode / 2 >= BitRates.size())
        return false;
    AudioFile.SampleRate = SampleRates[rateCode];
    AudioFile.BitRate = BitRates[sizeCode / 2];
    AudioFile.Channels = ChannelsOfMode[header.U8(6) >> 5];
    AudioFile.BitsPerSample = uint16_t(
        8 * std::nearbyint(AudioFile.Channels * 1536.0 / (2.0 * FrameWords(sizeCode, rateCode))));
    AudioFile.Duration = double(AudioFile.FileSize - HeaderSize) * 8 / (AudioFile.BitRate * 1000.0);
    return true;
}

} // namespace

bool ReadAC3(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadAC3File, Name, AudioFile);
}
