#include "ID3v2BodyWithoutPictures.h"

#include "ByteView.h"
#include "ID3v2FrameReader.h"
#include "SyncSafe.h"

#include <algorithm>

namespace {

constexpr int64_t PieceSize = 16 * 1024;

// The part of the file the frames area covers, read in pieces on demand.
class TTagWindow
{
public:
    TTagWindow(const TFileHandle& File, int64_t Start, int64_t End) : FFile(File), FEnd(End), FStart(Start) {}

    // Makes Length bytes from file offset At readable; false when they pass the tag's end.
    bool Need(int64_t At, int64_t Length)
    {
        if (At + Length > FEnd)
            return false;
        if (At >= FStart && At + Length <= FStart + FBytes.size())
            return true;
        FBytes = FFile.Read(At, std::min(std::max(Length, PieceSize), FEnd - At));
        FStart = At;
        return FBytes.size() >= Length;
    }
    // After Need: the view of Length bytes at At.
    TByteView View(int64_t At, int64_t Length) const
    {
        return TByteView(FBytes.constData() + (At - FStart), Length);
    }

private:
    const TFileHandle& FFile;
    const int64_t FEnd;
    int64_t FStart;
    QByteArray FBytes;
};

struct TFrameHead {
    bool Valid = false;
    bool Picture = false;
    uint32_t Size = 0;
};

TFrameHead ReadFrameHead(const TByteView& Head, uint8_t Version)
{
    TFrameHead frame;
    if (Version == 2) {
        frame.Size = Head.U24BE(3);
        frame.Picture = Head.Slice(0, 3).ToView() == "PIC";
    } else {
        if (Version == 3) {
            frame.Size = Head.U32BE(4);
        } else {
            const std::optional<uint32_t> syncSafe = DecodeSyncSafe(Head, 4);
            if (!syncSafe)
                return frame;
            frame.Size = *syncSafe;
        }
        frame.Picture = Head.Slice(0, 4).ToView() == "APIC";
    }
    frame.Valid = true;
    return frame;
}

// The header of a picture frame as the result keeps it: its ID, size 0 and no flags.
QByteArray EmptiedHead(const TByteView& Head, uint8_t Version)
{
    QByteArray head = Head.ToByteArray();
    std::fill(head.begin() + (Version == 2 ? 3 : 4), head.end(), '\0');
    return head;
}

} // namespace

bool TakesPictureSkip(const TID3v2Header& Header)
{
    return Header.Version >= 2 && Header.Version <= 4
        && !(Header.Version < 4 && (Header.Flags & ID3v2FlagUnsynchronised));
}

TID3v2BodyWithoutPictures ReadID3v2BodyWithoutPictures(const TFileHandle& File, const TID3v2Header& Header)
{
    TID3v2BodyWithoutPictures result;
    const int64_t start = ID3v2HeaderSize;
    const int64_t end = int64_t(Header.Size) - ((Header.Flags & ID3v2FlagFooter) ? 10 : 0);
    if (end <= start)
        return result;
    TTagWindow window(File, start, end);
    const int headerSize = Header.Version == 2 ? 6 : 10;
    int64_t pos = start;
    try {
        if (!window.Need(start, std::min(PieceSize, end - start)))
            return result;
        const TByteView first = window.View(start, std::min(PieceSize, end - start));
        const qsizetype framesStart = ID3v2FramesStart(first, Header.Version, Header.Flags);
        // A version 4 extended header whose size is no synch-safe number hides every frame.
        if (Header.Version == 4 && (Header.Flags & ID3v2FlagExtendedHeader) && !DecodeSyncSafe(first, 0))
            return result;
        if (framesStart > 0) {
            if (!window.Need(start, framesStart))
                return result;
            result.Body += window.View(start, framesStart).ToView();
        }
        pos = start + framesStart;
    } catch (const EByteRange&) {
        return result; // an extended header that does not fit: no frames, as the whole read finds
    }
    while (window.Need(pos, headerSize)) {
        const TByteView head = window.View(pos, headerSize);
        if (!StartsFrameID(head.U8(0)))
            break;
        const TFrameHead frame = ReadFrameHead(head, Header.Version);
        if (!frame.Valid || pos + headerSize + int64_t(frame.Size) > end)
            break;
        if (frame.Picture) {
            result.Body += EmptiedHead(head, Header.Version);
            ++result.SkippedPictures;
            result.SkippedBytes += frame.Size;
        } else {
            if (!window.Need(pos, headerSize + int64_t(frame.Size)))
                break;
            result.Body += window.View(pos, headerSize + int64_t(frame.Size)).ToView();
        }
        pos += headerSize + int64_t(frame.Size);
    }
    return result;
}
