/*
 * Loads the tags first, because the size of the ID3v2 tag tells where the FLAC metadata begins.
 * The stream values are then unpacked from the STREAMINFO block, and the average bit rate is
 * worked out from the audio bytes and the duration.
 */
#include "AudioFLAC.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"
#include "FlacMetadata.h"

#include <cmath>

namespace {

bool ReadFLACFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    LoadTagsInOrder(file, AudioFile, {tkID3v1, tkID3v2, tkVorbis});
    const TFlacMetadata meta = ReadFlacMetadata(file, LoadedTagSize(AudioFile, tkID3v2));
    const int info = meta.IndexOf(FlacStreamInfo);
    if (!meta.IsFlac || info < 0)
        return false;
    QByteArray scratch;
    const TByteView view = file.ReadView(meta.Blocks[info].Position + FlacBlockHeaderSize, 18, scratch);
    // Sample rate: 20 bits from byte 10; channels - 1: 3 bits; bits per sample - 1: 5 bits.
    AudioFile.SampleRate = view.U24BE(10) >> 4;
    // These fields straddle bytes: 0x42 followed by 0xF0 gives 1 + 1 = 2 channels and 15 + 1 = 16
    // bits.
    AudioFile.Channels = uint16_t(((view.U8(12) >> 1) & 7) + 1);
    AudioFile.BitsPerSample = uint16_t(((view.U8(12) & 1) << 4 | view.U8(13) >> 4) + 1);
    AudioFile.SampleCount = view.U32BE(14);
    // Both values end up as divisors, the sample count by way of the duration.
    if (AudioFile.SampleRate == 0 || AudioFile.SampleCount == 0)
        return false;
    AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
    const int64_t audio = AudioFile.FileSize - meta.AudioStart - LoadedTagSize(AudioFile, tkID3v1);
    // For example, 5,000,000 audio bytes over 40 s give 1000 kbit/s.
    AudioFile.BitRate = RoundedValue(double(audio) / 1000 * 8 / AudioFile.Duration);
    return true;
}

} // namespace

bool ReadFLAC(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadFLACFile, Name, AudioFile);
}
