#include "AudioOgg.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"
#include "OggPages.h"

#include <cmath>

namespace {

constexpr int SearchSteps = 50;
constexpr int SearchStride = 241;
constexpr int SearchRead = 251;

// The granule position of the last page, 0 when no page header was found near the end.
int64_t LastGranule(const TFileHandle& File)
{
    const int64_t size = File.Size();
    for (int i = 1; i <= SearchSteps; ++i) {
        const int64_t at = size - (int64_t(i) * SearchStride + 10);
        if (at < 0)
            break;
        const QByteArray bytes = File.Read(at, SearchRead);
        const TByteView view(bytes);
        for (qsizetype p = SearchStride; p >= 0; --p) {
            if (!view.Matches(p, "OggS"))
                continue;
            const QByteArray header = File.Read(at + p, OggHeaderSize);
            if (header.size() < OggHeaderSize)
                return 0;
            const TByteView page(header);
            return int64_t(uint64_t(page.U32LE(10)) << 32 | page.U32LE(6));
        }
    }
    return 0;
}

bool ReadOggFile(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    LoadTagsInOrder(file, AudioFile, {tkVorbis, tkID3v2});
    const int64_t start = LoadedTagSize(AudioFile, tkID3v2);
    const QByteArray header = file.Read(start, OggHeaderSize);
    if (header.size() < OggHeaderSize || !header.startsWith("OggS"))
        return false;
    const QByteArray packet = file.Read(start + OggHeaderSize + uint8_t(header[26]), 80);
    const TByteView view(packet);
    uint32_t nominal = 0;
    if (view.Matches(0, "\x01vorbis")) {
        AudioFile.Channels = view.U8(11);
        AudioFile.SampleRate = view.U32LE(12);
        nominal = view.U32LE(20);
    } else if (view.Matches(0, "Speex   ")) {
        AudioFile.Channels = view.U16LE(48);
        AudioFile.SampleRate = view.U32LE(36);
    } else {
        return false;
    }
    AudioFile.SampleCount = LastGranule(file);
    const int64_t audio = AudioFile.FileSize - start - LoadedTagSize(AudioFile, tkVorbis);
    if (AudioFile.SampleCount > 0 && AudioFile.SampleRate != 0)
        AudioFile.Duration = double(AudioFile.SampleCount) / AudioFile.SampleRate;
    else if (nominal / 1000 != 0 && AudioFile.Channels != 0)
        AudioFile.Duration = double(audio) * 8 / (nominal / 1000) / AudioFile.Channels / 1000 * 2;
    if (AudioFile.Duration > 0)
        AudioFile.BitRate = uint32_t(std::nearbyint(double(audio) * 8 / AudioFile.Duration / 1000));
    AudioFile.BitsPerSample = 16;
    return true;
}

} // namespace

bool ReadOgg(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadOggFile, Name, AudioFile);
}
