/*
 * Checks the signature in the first 40 bytes, then loads tags and computes the duration from the
 * stored bit rate. Unlike readers that skip an ID3v2 tag, it expects the header at offset 0.
 */
#include "AudioTwinVQ.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"

#include <cmath>

namespace {

bool ReadTwinVQFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    const QByteArray header = file.Read(0, 40);
    if (header.size() < 40 || !header.startsWith("TWIN"))
        return true;
    LoadTagsInOrder(file, AudioFile, {tkTwinVQ, tkAPE});
    const TByteView view(header);
    AudioFile.Channels = uint16_t(view.U32BE(24) + 1);
    AudioFile.BitRate = view.U32BE(28);
    const uint32_t rate = view.U32BE(32);
    // Codes 11, 22 and 44 stand for rates that are not whole thousands; others are multiplied, so
    // 8 gives 8000.
    AudioFile.SampleRate = rate == 11 ? 11025 : rate == 22 ? 22050 : rate == 44 ? 44100 : rate * 1000;
    AudioFile.BitsPerSample = 16;
    if (AudioFile.BitRate == 0)
        return false;
    const int64_t audio = AudioFile.FileSize - LoadedTagSize(AudioFile, tkAPE) - int64_t(view.U32BE(12)) + 20;
    // Example: 1200000 bytes at 80 kbit/s last 120 s.
    AudioFile.Duration = std::fabs(double(audio) * 8) / 1000 / AudioFile.BitRate;
    return true;
}

} // namespace

bool ReadTwinVQ(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadTwinVQFile, Name, AudioFile);
}
