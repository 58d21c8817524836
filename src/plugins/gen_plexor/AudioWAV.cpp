/*
 * Reads the fixed part of a RIFF header, then walks the chunks behind "fmt " to find the sample
 * data. The data size divided by the block size gives the sample count and so the duration; with
 * no samples, the byte rate serves instead. No tags are loaded.
 */
#include "AudioWAV.h"

#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <cmath>

namespace {

constexpr int64_t FmtStart = 12;       // "fmt " chunk header
constexpr int64_t FmtFields = 20;      // the format fields after its 8-byte header
constexpr int MaxChunks = 64;          // chunks tried after "fmt " before giving up on "data"

struct TDataChunk {
    int64_t Start = -1;   // first sample byte, -1 when no "data" chunk was found
    uint32_t Size = 0;
};

// The "data" chunk among those that follow the "fmt " chunk. Chunks are padded to even sizes.
TDataChunk FindData(const TFileHandle& File, uint32_t FmtSize)
{
    // A 16-byte format chunk puts the next chunk at 36; an odd size gets one padding byte.
    int64_t at = FmtFields + int64_t(FmtSize) + (FmtSize & 1);
    for (int i = 0; i < MaxChunks; ++i) {
        const QByteArray header = File.Read(at, 8);
        if (header.size() < 8)
            break;
        const uint32_t size = TByteView(header).U32LE(4);
        if (header.startsWith("data"))
            return {at + 8, size};
        // Each step moves at least 8 bytes forward, and 64-bit offsets hold 64 chunks of the
        // largest size.
        at += 8 + int64_t(size) + (size & 1);
    }
    return {};
}

bool ReadWAVFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile);
    if (!file)
        return false;
    QByteArray stored = file.Read(0, 36);
    // Zero padding lets a short file pass the field reads; its block size is then 0 and the read
    // fails below.
    stored.resize(44, '\0');
    const TByteView header(stored);
    if (!header.Matches(0, "RIFF") || !header.Matches(8, "WAVE") || !header.Matches(FmtStart, "fmt "))
        return false;
    const uint32_t fmtSize = header.U32LE(16);
    const TDataChunk data = FindData(file, fmtSize);
    // The size the RIFF header states replaces the size on disk, before it is used as a limit
    // below.
    AudioFile.FileSize = int64_t(header.U32LE(4)) + 8;
    // Capped so that the subtraction for the duration cannot go negative.
    const int64_t headerSize = std::min(data.Start >= 0 ? data.Start : int64_t(fmtSize) + 28, AudioFile.FileSize);
    AudioFile.Channels = header.U16LE(22);
    AudioFile.SampleRate = header.U32LE(24);
    AudioFile.BitsPerSample = header.U16LE(34);
    const uint32_t bytesPerSecond = header.U32LE(28);
    const uint16_t blockAlign = header.U16LE(32);
    AudioFile.BitRate = RoundedValue(double(bytesPerSecond) * 8 / 1000);
    if (blockAlign == 0)
        return false;
    // Whole blocks only: 1764000 bytes in blocks of 4 give 441000 samples, 10 s at 44100 Hz.
    AudioFile.SampleCount = data.Size / blockAlign;
    if (AudioFile.SampleCount == 0 && bytesPerSecond != 0)
        AudioFile.Duration = double(AudioFile.FileSize - headerSize) / bytesPerSecond;
    else if (AudioFile.SampleCount > 0 && AudioFile.SampleRate != 0)
        AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
    return true;
}

} // namespace

bool ReadWAV(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadWAVFile, Name, AudioFile);
}
