#include "AudioOgg.h"

#include "AudioTagLoad.h"
#include "ByteView.h"
#include "FileHelpers.h"
#include "OggPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The last page is sought backwards from 10 bytes before the end over at most 50 steps of
// 241 bytes; the whole stretch is read at once.
constexpr int64_t SearchEndGap = 10;
constexpr int64_t SearchStretch = 50 * 241;

// The granule position of the last page, 0 when no page header was found near the end.
int64_t LastGranule(const TFileHandle& File)
{
    const int64_t size = File.Size();
    const int64_t from = std::max<int64_t>(0, size - SearchEndGap - SearchStretch);
    const QByteArray bytes = File.Read(from, size - from);
    const TByteView view(bytes);
    // Backwards from the first place a page could start, capture letter by capture letter:
    // the byte search is far cheaper than a pattern search over the stretch.
    const char* data = bytes.constData();
    for (qsizetype end = std::min(bytes.size() - SearchEndGap, bytes.size() - 4) + 1; end > 0;) {
        const void* found = memrchr(data, 'O', size_t(end));
        if (!found)
            break;
        const qsizetype p = static_cast<const char*>(found) - data;
        end = p;
        if (std::memcmp(data + p, "OggS", 4) != 0)
            continue;
        if (view.Has(p, OggHeaderSize))
            return int64_t(uint64_t(view.U32LE(p + 10)) << 32 | view.U32LE(p + 6));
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
    QByteArray headerScratch;
    const TByteView header = file.ReadView(start, OggHeaderSize, headerScratch);
    if (header.Size() < OggHeaderSize || !header.Matches(0, "OggS"))
        return false;
    QByteArray packetScratch;
    const TByteView view = file.ReadView(start + OggHeaderSize + header.U8(26), 80, packetScratch);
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
        AudioFile.BitRate = RoundedValue(double(audio) * 8 / AudioFile.Duration / 1000);
    AudioFile.BitsPerSample = 16;
    return true;
}

} // namespace

bool ReadOgg(const QByteArray& Name, TAudioFile& AudioFile)
{
    return ReadGuarded(ReadOggFile, Name, AudioFile);
}
