/*
 * Fills an audio description and its two WMA tag kinds from one parsed ASF header. ReadWMA loads
 * the tags first, then walks the header's child objects; two helpers copy numbers out of their
 * contents, and the bit rate waits in a local until the walk ends.
 */
#include "AudioWMA.h"

#include "AsfGuids.h"
#include "AsfObjects.h"
#include "FileHelpers.h"
#include "TagWMA.h"

namespace {

void ReadFileProperties(const TAsfObject& Object, TAudioFile& AudioFile, uint32_t& MaxBitRate)
{
    const TByteView view(Object.Contents);
    // A stored 1830000000 gives 183 s, and a preroll of 3000 ms leaves 180 s.
    const double play = double(ReadASFNumber(view, 40, 8)) / 10000000.0;
    const double preroll = double(ReadASFNumber(view, 56, 8)) / 1000.0;
    AudioFile.Duration = play - preroll;
    MaxBitRate = uint32_t(ReadASFNumber(view, 76, 4));
}

// Video and other streams have no audio format: only audio streams are taken.
void ReadStreamProperties(const TAsfObject& Object, TAudioFile& AudioFile)
{
    const TByteView view(Object.Contents);
    if (!view.Matches(0, AsfGuids::View(AsfGuids::AudioMedia)))
        return;
    AudioFile.Channels = uint16_t(ReadASFNumber(view, 56, 2));
    AudioFile.SampleRate = uint32_t(ReadASFNumber(view, 58, 4));
}

} // namespace

bool ReadWMA(const QByteArray& Name, TAudioFile& AudioFile)
{
    ResetAudioFile(AudioFile);
    const TFileHandle file = OpenRead(Name);
    if (!file || !IsAsfFile(file))
        return false;
    AudioFile.FileSize = file.Size();
    const std::optional<TAsfHeader> header = ReadAsfHeader(file);
    if (!header)
        return false;
    // Both kinds read the one header; a damaged description leaves them what came before it.
    TAsfAttributeList attributes;
    attributes.Load(*header, true);
    TTagWMA::ReadKinds(attributes, dynamic_cast<TTagWMA*>(TagOf(AudioFile, tkExWMA)),
                       dynamic_cast<TTagWMA*>(TagOf(AudioFile, tkWMA)));
    // Stays 0 when the header has no file properties object, and so does the bit rate.
    uint32_t maxBitRate = 0;
    try {
        for (const TAsfObject& object : header->Children.Objects) {
            if (object.Is(AsfGuids::FileProperties))
                ReadFileProperties(object, AudioFile, maxBitRate);
            else if (object.Is(AsfGuids::StreamProperties))
                ReadStreamProperties(object, AudioFile);
        }
    } catch (const EByteRange&) {
        // An object that is too short fails the whole read, but tags and fields set before it keep
        // their values.
        return false;
    }
    AudioFile.BitsPerSample = 16;
    // Whole division drops the remainder: 128639 bit/s is reported as 128.
    AudioFile.BitRate = maxBitRate / 1000;
    return true;
}
