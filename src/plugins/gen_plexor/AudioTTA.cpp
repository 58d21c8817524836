#include "AudioTTA.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"

#include <cmath>

namespace {

constexpr int HeaderSize = 22;

bool ReadTTAFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    LoadTagsInOrder(file, AudioFile, {tkID3v2, tkID3v1, tkAPE});
    const QByteArray stored = file.Read(LoadedTagSize(AudioFile, tkID3v2), HeaderSize);
    const TByteView header(stored);
    if (stored.size() < HeaderSize || !header.Matches(0, "TTA1"))
        return false;
    AudioFile.Channels = header.U16LE(6);
    AudioFile.BitsPerSample = header.U16LE(8);
    AudioFile.SampleRate = header.U32LE(10);
    AudioFile.SampleCount = header.U32LE(14);
    if (AudioFile.SampleRate == 0 || AudioFile.SampleCount == 0)
        return false;
    AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
    const int64_t audio = AudioFile.FileSize - LoadedTagSize(AudioFile, tkID3v2) - LoadedTagSize(AudioFile, tkID3v1)
        - LoadedTagSize(AudioFile, tkAPE);
    AudioFile.BitRate = RoundedValue(double(audio) / AudioFile.Duration / 1000) * 8;
    return true;
}

} // namespace

bool ReadTTA(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadTTAFile, Name, AudioFile);
}
