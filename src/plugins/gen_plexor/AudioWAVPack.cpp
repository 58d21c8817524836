/*
 * Fills an audio description from a WavPack file, choosing between two layouts by the first four
 * bytes. ReadWAVPack runs ReadWAVPackFile through ReadGuarded; that resets the result, stores the
 * file size and loads the APE tag before either layout is read, because both subtract the tag's
 * size when they work out the bit rate. A file with another signature fails the read.
 */
#include "AudioWAVPack.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"

#include <array>
#include <cmath>

namespace {

// ReadBlock indexes this table with a five-bit field of the block flags, so the order of the
// entries matters.
constexpr std::array<uint32_t, 15> SampleRates = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                                  32000, 44100, 48000, 64000, 88200, 96000, 192000};

// The RIFF form: "fmt " gives the format; the "data" chunk holds the first "wvpk" block.
bool ReadRiff(const TFileHandle& File, TAudioFile& AudioFile, int64_t ApeSize)
{
    if (File.Read(8, 4) != "WAVE")
        return false;
    bool result = false;
    bool format = false;
    // Each pass steps over 8 header bytes plus the stored size: a 16-byte "fmt " chunk at 12 puts
    // the next chunk at 36.
    for (int64_t at = 12; at < AudioFile.FileSize;) {
        const QByteArray header = File.Read(at, 8);
        if (header.size() < 8)
            break;
        const uint32_t size = TByteView(header).U32LE(4);
        if (size == 0)
            break;
        const QByteArrayView id = QByteArrayView(header).first(4);
        if (id == "fmt " && size >= 16) {
            const QByteArray stored = File.Read(at + 8, 16);
            const TByteView fmt(stored);
            AudioFile.Channels = fmt.U16LE(2);
            AudioFile.SampleRate = fmt.U32LE(4);
            AudioFile.BitsPerSample = fmt.U16LE(14);
            // Rounded to whole kilobytes before the factor 8: 176400 bytes per second gives 176,
            // then 1408.
            AudioFile.BitRate = RoundedValue(fmt.U32LE(8) / 1000.0) * 8;
            result = format = true;
        } else if (id == "data" && format) {
            const QByteArray stored = File.Read(at + 8, 36);
            const TByteView block(stored);
            // The result is already true here, so the values of the "fmt " chunk stand when no
            // block follows.
            if (!block.Matches(0, "wvpk"))
                break;
            AudioFile.Channels = (block.U16LE(12) & 1) ? 1 : 2;
            AudioFile.SampleCount = block.U32LE(16);
            // Keeps the division below from dividing by zero.
            if (AudioFile.SampleRate == 0)
                AudioFile.SampleRate = 44100;
            AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
            if (AudioFile.Duration > 0)
                AudioFile.BitRate = RoundedValue(double(AudioFile.FileSize - block.U32LE(4) - ApeSize)
                                            / (AudioFile.Duration * 1000)) * 8;
            return true;
        } else {
            break;
        }
        at += 8 + int64_t(size);
    }
    return result;
}

// The block form: the 32-byte header of the first block.
bool ReadBlock(const TFileHandle& File, TAudioFile& AudioFile, int64_t ApeSize)
{
    const QByteArray stored = File.Read(0, 32);
    const TByteView block(stored);
    const uint32_t flags = block.U32LE(24);
    AudioFile.Channels = (flags & 4) ? 1 : 2;
    // The low two bits hold the bytes per sample less one: 1 gives 16 bits.
    AudioFile.BitsPerSample = uint16_t(((flags & 3) + 1) * 8);
    AudioFile.SampleCount = block.U32LE(12);
    const uint32_t index = (flags >> 23) & 0x1F;
    // Index 9 gives 44100; 15 to 31 lie past the table and fall back to the same rate.
    AudioFile.SampleRate = index < SampleRates.size() ? SampleRates[index] : 44100;
    AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
    if (AudioFile.Duration > 0)
        AudioFile.BitRate = RoundedValue(double(AudioFile.FileSize - ApeSize - 32) / AudioFile.Duration / 1000) * 8;
    return true;
}

bool ReadWAVPackFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    LoadTagsInOrder(file, AudioFile, {tkAPE});
    const int64_t apeSize = LoadedTagSize(AudioFile, tkAPE);
    const QByteArray signature = file.Read(0, 4);
    if (signature == "RIFF")
        return ReadRiff(file, AudioFile, apeSize);
    if (signature == "wvpk")
        return ReadBlock(file, AudioFile, apeSize);
    return false;
}

} // namespace

bool ReadWAVPack(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadWAVPackFile, Name, AudioFile);
}
