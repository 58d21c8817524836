#include "AudioMPEG.h"

#include "FileHelpers.h"
#include "TagID3v1.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int WindowSize = 3458;
// A frame start is only tried where the longest frame and the next header still fit.
constexpr int MinSearch = 1728;

TVBRData FindVBRHeader(const TByteView& Window, qsizetype At)
{
    TVBRData vbr;
    if (Window.Matches(At, "Xing") && Window.Has(At, 16)) {
        vbr.Found = true;
        std::memcpy(vbr.ID, "Xing", 4);
        vbr.Frames = int32_t(Window.U32BE(At + 8));
        vbr.Bytes = int32_t(Window.U32BE(At + 12));
    } else if (Window.Matches(At, "VBRI") && Window.Has(At, 18)) {
        vbr.Found = true;
        std::memcpy(vbr.ID, "VBRI", 4);
        vbr.Bytes = int32_t(Window.U32BE(At + 10));
        vbr.Frames = int32_t(Window.U32BE(At + 14));
    }
    return vbr;
}

int64_t SizeAtEnd(const TAudioFile& AudioFile)
{
    int64_t size = 0;
    if (const TTagBase* id3v1 = TagOf(AudioFile, tkID3v1)) {
        size += id3v1->Size;
        size += static_cast<const TTagID3v1*>(id3v1)->Lyrics.Size;
    }
    if (const TTagBase* ape = TagOf(AudioFile, tkAPE))
        size += ape->Size;
    return size;
}

// The tags an MPEG file is read for; each of their reads resets the tag first.
constexpr TTagKind LoadedKinds[] = {tkID3v2, tkID3v1, tkAPE};
constexpr TTagKindSet LoadedKindSet = KindBit(tkID3v2) | KindBit(tkID3v1) | KindBit(tkAPE);

void LoadTags(const TFileHandle& File, TAudioFile& AudioFile)
{
    // A broken tag leaves what it read and the file is still measured.
    for (TTagKind kind : LoadedKinds)
        if (TTagBase* tag = TagOf(AudioFile, kind))
            tag->ReadFromOpenFile(File);
}

// A bit rate from a VBR header's counts; counts that give no sensible rate give 0, unknown.
uint32_t KbpsOf(double Value)
{
    const double rounded = std::nearbyint(Value);
    return rounded >= 0 && rounded <= 4294967295.0 ? uint32_t(rounded) : 0;
}

void SetValues(TAudioFile& AudioFile, const TMPEGFrameHeader& Frame, const TVBRData& VBR, int64_t FirstFrame)
{
    const double sampleRate = MPEGSampleRate(Frame);
    const double coefficient = MPEGCoefficient(Frame);
    const double tableBitRate = MPEGBitRate(Frame);
    const bool vbr = VBR.Found && VBR.Frames > 0;
    if (vbr)
        AudioFile.BitRate = KbpsOf((double(VBR.Bytes) / VBR.Frames - MPEGPadding(Frame)) * sampleRate / coefficient / 1000);
    else
        AudioFile.BitRate = uint32_t(tableBitRate);
    AudioFile.SampleRate = uint32_t(sampleRate);
    AudioFile.BitsPerSample = 16;
    const int64_t audioEnd = AudioFile.FileSize - SizeAtEnd(AudioFile);
    AudioFile.Duration = vbr ? VBR.Frames * coefficient * 8 / sampleRate
                             : double(audioEnd - FirstFrame) * 8 / (tableBitRate * 1000);
    AudioFile.ChannelModeText = MPEGChannelModeText(Frame.ModeID);
    AudioFile.Channels = Frame.ModeID == MPEGModeMono ? 1 : 2;
}

} // namespace

TMPEGFrameHeader FindMPEGFrame(const TByteView& Window, TVBRData& VBR)
{
    const qsizetype searched = Window.Size() - 1;
    if (searched < MinSearch)
        return {};
    for (qsizetype p = 0; p <= searched - MinSearch; ++p) {
        if (uint8_t(Window.Data()[p]) != 0xFF || !IsValidMPEGHeader(Window, p))
            continue;
        TMPEGFrameHeader header = DecodeMPEGHeader(Window, p);
        const qsizetype next = p + header.FrameSize;
        if (header.FrameSize == 0 || next > searched || !IsValidMPEGHeader(Window, next))
            continue;
        header.Found = true;
        header.Position = int32_t(p);
        VBR = FindVBRHeader(Window, p + MPEGVBROffset(header));
        return header;
    }
    return {};
}

bool ReadMPEG(const QByteArray& Name, TAudioFile& AudioFile)
{
    const TFileHandle file = OpenRead(Name);
    ResetAudioFile(AudioFile, file ? LoadedKindSet : 0);
    if (!file)
        return false;
    AudioFile.FileSize = file.Size();
    LoadTags(file, AudioFile);
    const TTagBase* id3v2 = TagOf(AudioFile, tkID3v2);
    int64_t start = id3v2 ? id3v2->Size : 0;
    // On the stack: a heap block of this size per file makes the allocator merge its small
    // free blocks every time, which costs more than the search.
    std::array<char, WindowSize> window;
    while (true) {
        const int64_t got = file.ReadInto(start, window.data(), WindowSize);
        if (got <= 0)
            return false;
        TVBRData vbr;
        const TMPEGFrameHeader frame = FindMPEGFrame(TByteView(window.data(), qsizetype(got)), vbr);
        if (frame.Found) {
            SetValues(AudioFile, frame, vbr, start + frame.Position);
            return true;
        }
        if (got < WindowSize)
            return false;
        start += got;
    }
}
