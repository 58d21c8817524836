#include "ID3v2FrameReader.h"

#include "ID3v2Header.h"
#include "SyncSafe.h"
#include "Unsynchronisation.h"

#include <array>
#include <cstring>

namespace {

// Version 2 names and their names from version 3 on: every frame of version 2 whose data
// version 3 keeps as it is, and the sort-order and compilation frames that iTunes writes in
// version 2 tags. "PIC" changes its data and is turned on its own; "LNK" (its data names a
// frame) and "CRM" have no version 3 form.
constexpr struct {
    const char* Old;
    const char* New;
} Version2Names[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"}, {"POP", "POPM"},
    {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"},
    {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"},
    {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"},
    {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"},
    {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"},
    {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"},
    {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
    {"WXX", "WXXX"}, {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSP", "TSOP"},
    {"TST", "TSOT"},
};

// Version 4 frame format flags.
constexpr uint16_t V4Compressed = 0x0008;
constexpr uint16_t V4Encrypted = 0x0004;
constexpr uint16_t V4Unsynchronised = 0x0002;
constexpr uint16_t V4DataLength = 0x0001;

// A frame with no version 3 name is kept as an unknown frame: under "X" and its old name, as
// version 3 leaves names beginning with "X" free for frames of one's own, so it can never
// pass for a frame of the standard.
QByteArray Version2ID(QByteArrayView Old)
{
    for (const auto& name : Version2Names)
        if (Old == name.Old)
            return name.New;
    return 'X' + Old.toByteArray();
}

// Version 2 pictures name their format in three letters where later versions have a MIME type.
QByteArray PictureFromVersion2(const TByteView& Data)
{
    const QByteArray format = Data.Slice(1, 3).ToByteArray().toLower();
    const QByteArray mime = format == "jpg" ? "image/jpeg" : "image/" + format;
    return Data.Slice(0, 1).ToByteArray() + mime + '\0' + Data.From(4).ToByteArray();
}

void CopyInto(QByteArray& Target, const TByteView& Data, TID3v2FrameBlocks* Blocks)
{
    if (Blocks)
        Blocks->CopyInto(Target, Data.ToView());
    else
        Target = Data.ToByteArray();
}

void Version4DataInto(QByteArray& Target, TByteView Data, uint16_t Flags, bool TagUnsynchronised,
                      TID3v2FrameBlocks* Blocks)
{
    if (Flags & (V4Compressed | V4Encrypted))
        return CopyInto(Target, Data, Blocks);
    if (Flags & V4DataLength)
        Data = Data.From(4);
    if ((Flags & V4Unsynchronised) || TagUnsynchronised)
        Target = Resynchronise(Data.ToView());
    else
        CopyInto(Target, Data, Blocks);
}

void ReadFrames(const TByteView& Body, uint8_t Version, uint8_t HeaderFlags, QList<TID3v2Frame>& Frames)
{
    const int headerSize = Version == 2 ? 6 : 10;
    qsizetype pos = ID3v2FramesStart(Body, Version, HeaderFlags);
    while (Body.Has(pos, headerSize) && StartsFrameID(Body.U8(pos))) {
        uint32_t size = 0;
        uint16_t flags = 0;
        if (Version == 2) {
            size = Body.U24BE(pos + 3);
        } else if (Version == 3) {
            size = Body.U32BE(pos + 4);
            flags = Body.U16BE(pos + 8);
        } else {
            const std::optional<uint32_t> syncSafe = DecodeSyncSafe(Body, pos + 4);
            if (!syncSafe)
                break;
            size = *syncSafe;
            flags = Body.U16BE(pos + 8);
        }
        if (!Body.Has(pos + headerSize, qsizetype(size)))
            break;
        const TByteView data = Body.Slice(pos + headerSize, size);
        const QByteArrayView id = Body.Slice(pos, Version == 2 ? 3 : 4).ToView();
        TID3v2Frame frame = ID3v2FrameOf(id, data, flags, Version, HeaderFlags);
        Frames.append(std::move(frame));
        pos += headerSize + qsizetype(size);
    }
}

// The frame IDs nearly every tag holds, made once and shared by the frames that bear them:
// a text of their own for each frame would be an allocation per frame and file.
constexpr const char* CommonFrameIDs[] = {
    "TIT2", "TPE1", "TALB", "TYER", "TDRC", "TRCK", "TCON", "COMM", "APIC", "TPE2", "TCOM", "TENC",
    "TSSE", "TLEN", "TPOS", "TBPM", "TCOP", "TPUB", "TXXX", "WXXX", "USLT", "POPM", "PRIV", "TIT1",
    "TIT3", "TLAN", "TOPE", "TOFN", "TDAT", "TIME", "TCMP", "UFID", "MCDI", "GEOB", "PCNT", "TSOP",
};

uint32_t FrameIDKey(const char* ID)
{
    uint32_t key;
    std::memcpy(&key, ID, 4);
    return key;
}

// The slot of a key in a table of SharedSlots, where its search begins.
constexpr size_t SharedSlots = 128;
size_t SlotOf(uint32_t Key)
{
    return (Key * 2654435761u) >> 25;
}

QByteArray SharedFrameID(QByteArrayView ID)
{
    // Looked up by the ID's four bytes as one number, in a table with room to spare: every
    // frame of every file is looked up here.
    struct TShared {
        std::array<uint32_t, SharedSlots> Keys{}; // 0: a free slot (no ID is four zero bytes)
        std::array<QByteArray, SharedSlots> IDs;
    };
    static const TShared shared = [] {
        TShared made;
        for (const char* id : CommonFrameIDs) {
            const uint32_t key = FrameIDKey(id);
            size_t slot = SlotOf(key);
            while (made.Keys[slot] != 0)
                slot = (slot + 1) % SharedSlots;
            made.Keys[slot] = key;
            // Over the literal itself, without a count of users: the frames of every thread
            // take these, and a shared count would make each copy a write that the cores
            // pass between them.
            made.IDs[slot] = QByteArray::fromRawData(id, 4);
        }
        return made;
    }();
    if (ID.size() == 4) {
        const uint32_t key = FrameIDKey(ID.data());
        for (size_t slot = SlotOf(key); shared.Keys[slot] != 0; slot = (slot + 1) % SharedSlots)
            if (shared.Keys[slot] == key)
                return shared.IDs[slot];
    }
    return ID.toByteArray();
}

} // namespace

TID3v2Frame ID3v2FrameOf(QByteArrayView ID, const TByteView& Data, uint16_t Flags, uint8_t Version,
                         uint8_t HeaderFlags, TID3v2FrameBlocks* Blocks)
{
    TID3v2Frame frame;
    ID3v2FrameInto(frame, ID, Data, Flags, Version, HeaderFlags, Blocks);
    return frame;
}

void ID3v2FrameInto(TID3v2Frame& Frame, QByteArrayView ID, const TByteView& Data, uint16_t Flags,
                    uint8_t Version, uint8_t HeaderFlags, TID3v2FrameBlocks* Blocks)
{
    if (Version == 2) {
        Frame.ID = Version2ID(ID);
        Frame.Flags = 0;
        if (ID == "PIC" && Data.Size() >= 5)
            Frame.Data = PictureFromVersion2(Data);
        else
            CopyInto(Frame.Data, Data, Blocks);
        return;
    }
    // The frame written over mostly held a frame of the same ID: one of the same tool's tags.
    if (!IsFrameID(Frame.ID, ID))
        Frame.ID = SharedFrameID(ID);
    if (Version == 3) {
        Frame.Flags = Flags; // same layout as we write: kept as they are
        CopyInto(Frame.Data, Data, Blocks);
    } else {
        Frame.Flags = 0;
        Version4DataInto(Frame.Data, Data, Flags, HeaderFlags & ID3v2FlagUnsynchronised, Blocks);
    }
}

qsizetype ID3v2FramesStart(const TByteView& Body, uint8_t Version, uint8_t HeaderFlags)
{
    if (!(HeaderFlags & ID3v2FlagExtendedHeader))
        return 0;
    if (Version == 3)
        return 4 + qsizetype(Body.U32BE(0)); // the size leaves out its own four bytes
    const std::optional<uint32_t> size = DecodeSyncSafe(Body, 0);
    return size ? qsizetype(*size) : Body.Size(); // version 4 counts the size field too
}

QList<TID3v2Frame> ReadID3v2Frames(const TByteView& Body, uint8_t Version, uint8_t HeaderFlags)
{
    QList<TID3v2Frame> frames;
    if (Version < 2 || Version > 4)
        return frames;
    // Version 2 flag 0x40 means a compressed tag, which no one can read.
    if (Version == 2 && (HeaderFlags & 0x40))
        return frames;
    try {
        if (Version < 4 && (HeaderFlags & ID3v2FlagUnsynchronised)) {
            const QByteArray plain = Resynchronise(Body.ToView());
            ReadFrames(TByteView(plain), Version, HeaderFlags, frames);
        } else {
            ReadFrames(Body, Version, HeaderFlags, frames);
        }
    } catch (const EByteRange&) {
        // a frame header that does not fit ends the tag; the frames before it stay
    }
    return frames;
}
