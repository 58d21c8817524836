#include "AudioAAC.h"

#include "AudioBits.h"
#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<uint32_t, 16> SampleRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                                  16000, 12000, 11025, 8000,  0,     0,     0,     0};
constexpr int AdtsHeaderSize = 7;
constexpr int SamplesPerFrame = 1024;
constexpr int AdifHeaderRead = 64;   // enough for the fixed fields and 4 x 15 channel elements

// Channels of the program configuration whose front-element count starts at bit At: a
// channel pair element is two channels, the others one.
uint32_t ProgramChannels(const TBitReader& Reader, int64_t At)
{
    const uint32_t front = Reader.Bits(At, 4), side = Reader.Bits(At + 4, 4), back = Reader.Bits(At + 8, 4);
    const uint32_t lfe = Reader.Bits(At + 12, 2);
    int64_t p = At + 14 + 3 + 4;   // past the data-element and coupling counts
    for (int mixdown = 0; mixdown < 3; ++mixdown) {
        const bool present = Reader.Bits(p, 1) != 0;
        p += 1 + (present ? (mixdown == 2 ? 3 : 4) : 0);
    }
    uint32_t channels = lfe;
    for (uint32_t i = 0; i < front + side + back; ++i, p += 5)
        channels += Reader.Bits(p, 1) ? 2 : 1;
    return channels;
}

void ReadADIF(const TFileHandle& File, int64_t Start, TAudioFile& AudioFile)
{
    const QByteArray stored = File.Read(Start, AdifHeaderRead);
    const TBitReader reader{TByteView(stored)};
    int64_t p = 32;
    p += reader.Bits(p, 1) ? 75 : 3;
    const bool variable = reader.Bits(p, 1) != 0;
    p += 1;
    AudioFile.BitRate = RoundedValue(reader.Bits(p, 23) / 1000.0);
    p += variable ? 33 : 53;
    AudioFile.SampleRate = SampleRates[reader.Bits(p, 4)];
    AudioFile.Channels = uint16_t(ProgramChannels(reader, p + 4));
}

// Walks the frame headers from Start while they stay inside the audio bytes; returns the
// average byte rate of the frames (0 when there are none). The bit rate is kept in steps of
// 8 kbit/s, the duration comes from the byte rate itself.
double ReadADTS(const TFileHandle& File, int64_t Start, int64_t AudioEnd, TAudioFile& AudioFile)
{
    int64_t frames = 0;
    int64_t total = 0;
    do {
        const QByteArray stored = File.Read(Start + total, AdtsHeaderSize);
        if (stored.size() < AdtsHeaderSize)
            break;
        const TBitReader reader{TByteView(stored)};
        if (reader.Bits(0, 12) != 0xFFF)
            break;
        // The frame length follows the copyright bits in both MPEG-2 and MPEG-4 headers.
        const uint32_t length = reader.Bits(30, 13);
        if (length == 0)
            break;
        AudioFile.SampleRate = SampleRates[reader.Bits(18, 4)];
        AudioFile.Channels = uint16_t(reader.Bits(23, 3));
        total += length;
        ++frames;
    } while (Start + total < AudioEnd);
    if (frames == 0)
        return 0;
    const double bytesPerSecond = double(total) / SamplesPerFrame / double(frames) * AudioFile.SampleRate;
    AudioFile.BitRate = RoundedValue(bytesPerSecond / 1000) * 8;
    return bytesPerSecond;
}

bool ReadAACFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile, {tkID3v2, tkID3v1, tkAPE});
    if (!file)
        return false;
    const int64_t start = LoadedTagSize(AudioFile, tkID3v2);
    const int64_t end = AudioFile.FileSize - LoadedTagSize(AudioFile, tkID3v1) - LoadedTagSize(AudioFile, tkAPE);
    const QByteArray signature = file.Read(start, 4);
    const TByteView view(signature);
    double bytesPerSecond = 0;
    if (view.Matches(0, "ADIF")) {
        ReadADIF(file, start, AudioFile);
        bytesPerSecond = AudioFile.BitRate * 1000.0 / 8;
    } else if (view.Has(0, 2) && view.U8(0) == 0xFF && (view.U8(1) & 0xF0) == 0xF0) {
        bytesPerSecond = ReadADTS(file, start, end, AudioFile);
    } else {
        return false;
    }
    if (AudioFile.Channels != 0 && AudioFile.SampleRate != 0 && AudioFile.BitRate != 0) {
        AudioFile.BitsPerSample = 16;
        AudioFile.Duration = double(end - start) / bytesPerSecond;
    }
    return true;
}

} // namespace

bool ReadAAC(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadAACFile, Name, AudioFile);
}
