/*
 * Takes the stream values from a 22-byte header behind the ID3v2 tag and computes duration and bit
 * rate from them.
 */
#include "AudioTTA.h"

#include "AudioReaderStart.h"
#include "AudioTagLoad.h"
#include "ByteView.h"

#include <cmath>

namespace {

constexpr int HeaderSize = 22;

bool ReadTTAFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = StartReader(Name, AudioFile, {tkID3v2, tkID3v1, tkAPE});
    if (!file)
        return false;
    const QByteArray stored = file.Read(LoadedTagSize(AudioFile, tkID3v2), HeaderSize);
    const TByteView header(stored);
    if (stored.size() < HeaderSize || !header.Matches(0, "TTA1"))
        return false;
    AudioFile.Channels = header.U16LE(6);
    AudioFile.BitsPerSample = header.U16LE(8);
    AudioFile.SampleRate = header.U32LE(10);
    AudioFile.SampleCount = header.U32LE(14);
    // Both values must be nonzero: one divides just below, and the resulting duration divides in
    // the bit rate.
    if (AudioFile.SampleRate == 0 || AudioFile.SampleCount == 0)
        return false;
    AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
    const int64_t audio = UntaggedBytes(AudioFile);
    // Example: 11040000 bytes over 100 s are 110.4 bytes per millisecond, rounded to 110 and
    // stored as 880 kbit/s.
    AudioFile.BitRate = RoundedValue(double(audio) / AudioFile.Duration / 1000) * 8;
    return true;
}

} // namespace

bool ReadTTA(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadTTAFile, Name, AudioFile);
}
