#include "ID3v2FramesWithoutPictures.h"

#include "ByteView.h"
#include "ID3v2FrameReader.h"
#include "SyncSafe.h"

#include <algorithm>
#include <array>

namespace {

constexpr int64_t PieceSize = 16 * 1024;

// The part of the file the frames area covers, read in pieces on demand; where it lies in
// the file's kept head, it is looked at there. A piece goes into a buffer on the stack, which
// a large block from the heap for every file would cost more than the read; only a frame
// larger than a piece takes a block of its own.
class TTagWindow
{
public:
    TTagWindow(const TFileHandle& File, int64_t Start, int64_t End)
        : FFile(File), FHead(File.HeadView()), FEnd(End), FStart(Start)
    {
    }

    // Makes Length bytes from file offset At readable; false when they pass the tag's end.
    // Asked twice for every frame, and nearly always of bytes it holds already.
    bool Need(int64_t At, int64_t Length)
    {
        if (At >= FStart && At + Length <= FStart + FView.Size())
            return At + Length <= FEnd;
        return Load(At, Length);
    }
    // After Need: the view of Length bytes at At.
    TByteView View(int64_t At, int64_t Length) const
    {
        return TByteView(FView.Data() + (At - FStart), Length);
    }

private:
    [[gnu::noinline]] bool Load(int64_t At, int64_t Length)
    {
        if (At + Length > FEnd)
            return false;
        FStart = At;
        if (At + Length <= FHead.Size()) {
            FView = FHead.Slice(qsizetype(At), qsizetype(std::min<int64_t>(FHead.Size(), FEnd) - At));
            return true;
        }
        const int64_t wanted = std::min(std::max(Length, PieceSize), FEnd - At);
        if (wanted <= PieceSize) {
            const int64_t got = FFile.ReadInto(At, FPiece.data(), wanted);
            FView = TByteView(FPiece.data(), qsizetype(std::max<int64_t>(got, 0)));
        } else {
            FBytes = FFile.Read(At, wanted);
            FView = TByteView(FBytes);
        }
        return FView.Size() >= Length;
    }

    const TFileHandle& FFile;
    const TByteView FHead;
    const int64_t FEnd;
    int64_t FStart;
    TByteView FView;
    std::array<char, PieceSize> FPiece;
    QByteArray FBytes;
};

struct TFrameHead {
    bool Valid = false;
    bool Picture = false;
    uint32_t Size = 0;
};

template <uint8_t Version>
TFrameHead ReadFrameHead(const TByteView& Head)
{
    TFrameHead frame;
    if constexpr (Version == 2) {
        frame.Size = Head.U24BE(3);
        frame.Picture = Head.Matches(0, "PIC");
    } else {
        if constexpr (Version == 3) {
            frame.Size = Head.U32BE(4);
        } else {
            const std::optional<uint32_t> syncSafe = DecodeSyncSafe(Head, 4);
            if (!syncSafe)
                return frame;
            frame.Size = *syncSafe;
        }
        frame.Picture = IsFrameID(Head.Slice(0, 4).ToView(), "APIC");
    }
    frame.Valid = true;
    return frame;
}

} // namespace

bool TakesPictureSkip(const TID3v2Header& Header)
{
    return Header.Version >= 2 && Header.Version <= 4
        && !(Header.Version < 4 && (Header.Flags & ID3v2FlagUnsynchronised));
}

namespace {

// The frames of a read written over those Frames held, from the first on; the ones left over
// go at the end, their blocks kept for later frames.
class TFramesWrittenOver
{
public:
    TFramesWrittenOver(QList<TID3v2Frame>& Frames, TID3v2FrameBlocks* Blocks) : FFrames(Frames), FBlocks(Blocks)
    {
        FFrames.detach();
    }
    ~TFramesWrittenOver()
    {
        if (FCount == FFrames.size())
            return;
        if (FBlocks)
            for (qsizetype i = FCount; i < FFrames.size(); ++i)
                FBlocks->Keep(FFrames[i].Data);
        FFrames.resize(FCount);
    }
    TFramesWrittenOver(const TFramesWrittenOver&) = delete;
    TFramesWrittenOver& operator=(const TFramesWrittenOver&) = delete;

    // The frame to write next; it counts once Taken is called.
    TID3v2Frame& Next()
    {
        // The list is its own from the start: its frames are written without a look at their
        // sharing for each.
        if (FCount < FFrames.size())
            return const_cast<TID3v2Frame&>(FFrames.constData()[FCount]);
        return FFrames.emplaceBack();
    }
    void Taken() { ++FCount; }

private:
    QList<TID3v2Frame>& FFrames;
    TID3v2FrameBlocks* FBlocks;
    qsizetype FCount = 0;
};

// The frames from pos on, for one version of the tag. A frame whose data does not hold what
// its flags announce ends the frames, as it ends the whole read; the pictures after it are
// still counted, since their data is still unread.
template <uint8_t Version>
void ReadFrames(TTagWindow& Window, TFramesWrittenOver& Frames, int64_t Pos, int64_t End, uint8_t HeaderFlags,
                TID3v2FrameBlocks* Blocks, bool Ended, TID3v2SkippedPictures& Result)
{
    constexpr int headerSize = Version == 2 ? 6 : 10;
    constexpr int idSize = Version == 2 ? 3 : 4;
    while (Window.Need(Pos, headerSize)) {
        const TByteView head = Window.View(Pos, headerSize);
        if (!StartsFrameID(head.U8(0)))
            break;
        const TFrameHead frame = ReadFrameHead<Version>(head);
        if (!frame.Valid || Pos + headerSize + int64_t(frame.Size) > End)
            break;
        if (frame.Picture) {
            ++Result.SkippedPictures;
            Result.SkippedBytes += frame.Size;
            if (!Ended) {
                ID3v2FrameInto(Frames.Next(), head.Slice(0, idSize).ToView(), TByteView(), 0, Version, HeaderFlags,
                               Blocks);
                Frames.Taken();
            }
        } else {
            // The frame may need another piece, which replaces the one its head was seen in.
            if (!Window.Need(Pos, headerSize + int64_t(frame.Size)))
                break;
            const TByteView whole = Window.View(Pos, headerSize + int64_t(frame.Size));
            const uint16_t flags = Version == 2 ? 0 : whole.U16BE(8);
            if (!Ended) {
                try {
                    ID3v2FrameInto(Frames.Next(), whole.Slice(0, idSize).ToView(), whole.From(headerSize), flags,
                                   Version, HeaderFlags, Blocks);
                    Frames.Taken();
                } catch (const EByteRange&) {
                    Ended = true;
                }
            }
        }
        Pos += headerSize + int64_t(frame.Size);
    }
}

} // namespace

TID3v2SkippedPictures ReadID3v2FramesWithoutPictures(const TFileHandle& File, const TID3v2Header& Header,
                                                     QList<TID3v2Frame>& Frames, TID3v2FrameBlocks* Blocks)
{
    TFramesWrittenOver frames(Frames, Blocks);
    TID3v2SkippedPictures result;
    const int64_t start = ID3v2HeaderSize;
    const int64_t end = int64_t(Header.Size) - ((Header.Flags & ID3v2FlagFooter) ? 10 : 0);
    if (end <= start)
        return result;
    TTagWindow window(File, start, end);
    int64_t pos = start;
    // The first look takes what the kept head holds of the tag, or a piece.
    int64_t firstLength = std::min(PieceSize, end - start);
    if (const int64_t inHead = int64_t(File.HeadView().Size()) - start; inHead > 0)
        firstLength = std::min(end - start, inHead);
    try {
        if (!window.Need(start, firstLength))
            return result;
        const TByteView first = window.View(start, firstLength);
        const qsizetype framesStart = ID3v2FramesStart(first, Header.Version, Header.Flags);
        // A version 4 extended header whose size is no synch-safe number hides every frame.
        if (Header.Version == 4 && (Header.Flags & ID3v2FlagExtendedHeader) && !DecodeSyncSafe(first, 0))
            return result;
        if (framesStart > 0 && !window.Need(start, framesStart))
            return result;
        pos = start + framesStart;
    } catch (const EByteRange&) {
        return result; // an extended header that does not fit: no frames, as the whole read finds
    }
    // A compressed version 2 tag has frame headers but no readable frames.
    const bool ended = Header.Version == 2 && (Header.Flags & 0x40);
    switch (Header.Version) {
    case 2: ReadFrames<2>(window, frames, pos, end, Header.Flags, Blocks, ended, result); break;
    case 3: ReadFrames<3>(window, frames, pos, end, Header.Flags, Blocks, ended, result); break;
    default: ReadFrames<4>(window, frames, pos, end, Header.Flags, Blocks, ended, result); break;
    }
    return result;
}
