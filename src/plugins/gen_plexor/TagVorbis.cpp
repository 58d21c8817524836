/*
 * Reads, edits and writes Vorbis comments held in FLAC, Ogg Vorbis or Ogg Speex files. A read
 * finds the container, notes where the comment lies and splits it into a vendor text and a list of
 * key and value items; field access then works on that list alone. A save looks the positions up
 * again in the file, serialises the list and writes a copy with the new comment spliced in.
 * Container links the two directions: it must be set before a comment is parsed or built, since it
 * decides the framing bytes.
 */
#include "TagVorbis.h"

#include "ByteView.h"
#include "CopyRewrite.h"
#include "FileHelpers.h"
#include "FlacMetadata.h"
#include "ID3v2Header.h"
#include "OggHeaderPackets.h"

#include <QtEndian>

namespace {

constexpr QByteArrayView VorbisCommentMark = "\x03vorbis";
// An item stored without "=": written back as it was.
constexpr uint32_t ItemWithoutSeparator = 1;

const char* KeyOfField(TTagField Field)
{
    // Indexed by the TTagField value, so the order has to follow that enum. A null entry means the
    // field has no key here: GetField then returns an empty value and SetField does nothing.
    static constexpr const char* Keys[TagFieldCount] = {
        "TRACKNUMBER", "TITLE", "ARTIST", "ALBUM", "DATE", "COMMENT", "GENRE", "AUTHOR", nullptr,
        "COPYRIGHT", "URL", "DESCRIPTION", "LANGUAGE", "LYRICS", "PERFORMER", nullptr, nullptr,
        nullptr, "VERSION", "ALBUMARTIST", "ORGANIZATION", "BPM",
    };
    return Field < TagFieldCount ? Keys[Field] : nullptr;
}

void AppendLE32(QByteArray& Out, uint32_t Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, 4);
}

QByteArray FlacBlockHeader(uint8_t First, uint32_t Size)
{
    // One byte of flag and type, then the length as 24 bits, high byte first: 70000 (0x011170)
    // becomes 01 11 70. Higher bits of Size would be lost, so SaveFlac checks the limit before
    // calling.
    QByteArray header(FlacBlockHeaderSize, '\0');
    header[0] = char(First);
    header[1] = char(Size >> 16);
    header[2] = char(Size >> 8);
    header[3] = char(Size);
    return header;
}

int64_t StreamStart(const TFileHandle& File)
{
    return ReadID3v2Header(File).Size;
}

} // namespace

// The fields announced here are the ones with a key in KeyOfField; a change to one list needs the
// same change in the other.
TTagVorbis::TTagVorbis()
    : TTagBase(tkVorbis, FieldBit(tfTrack) | FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfAlbum)
                   | FieldBit(tfYear) | FieldBit(tfComment) | FieldBit(tfGenre) | FieldBit(tfComposer)
                   | FieldBit(tfCopyright) | FieldBit(tfURL) | FieldBit(tfDescription) | FieldBit(tfLanguage)
                   | FieldBit(tfLyrics) | FieldBit(tfPerformer) | FieldBit(tfVersion) | FieldBit(tfAlbumArtist)
                   | FieldBit(tfPublisher) | FieldBit(tfBPM))
{
}

QByteArray TTagVorbis::GetField(TTagField Field) const
{
    const char* key = KeyOfField(Field);
    return key ? Items.Value(key) : QByteArray();
}

void TTagVorbis::SetField(TTagField Field, const QByteArray& Utf8)
{
    if (const char* key = KeyOfField(Field))
        Items.Set(key, Utf8);
}

void TTagVorbis::ResetTag()
{
    TTagBase::ResetTag();
    Items.Clear();
    Vendor.clear();
    Container = vcOggVorbis;
    CommentStart = CommentEnd = 0;
    FlacPictureCount = 0;
}

void TTagVorbis::ParseComment(const QByteArray& Comment)
{
    // Items and Exists are assigned only after the last item has been parsed, so an exception on
    // the way leaves both as they were.
    const TByteView view(Comment);
    qsizetype at = 0;
    if (Container == vcOggVorbis) {
        if (!view.Matches(0, VorbisCommentMark))
            throw EByteRange();
        at = VorbisCommentMark.size();
    }
    const uint32_t vendorSize = view.U32LE(at);
    Vendor = view.Slice(at + 4, vendorSize).ToByteArray();
    at += 4 + qsizetype(vendorSize);
    const uint32_t count = view.U32LE(at);
    at += 4;
    TTagItems items;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = view.U32LE(at);
        const QByteArrayView text = view.Slice(at + 4, size).ToView();
        at += 4 + qsizetype(size);
        // Only the first "=" separates: "COMMENT=a=b" gives the key COMMENT and the value "a=b".
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            items.Append(TTagItem{text.toByteArray(), {}, ItemWithoutSeparator});
        else
            items.Append(TTagItem{text.first(equals).toByteArray(), text.sliced(equals + 1).toByteArray(), 0});
    }
    Items = items;
    Exists = true;
}

bool TTagVorbis::DoRead(const TFileHandle& File)
{
    ResetTag();
    const int64_t start = StreamStart(File);
    const TFlacMetadata flac = ReadFlacMetadata(File, start);
    if (flac.IsFlac) {
        Container = vcFLAC;
        for (const TFlacBlock& block : flac.Blocks)
            FlacPictureCount += block.Type == FlacPicture ? 1 : 0;
        const int index = flac.IndexOf(FlacVorbisComment);
        // A FLAC file without a comment block still counts as read; the positions stay 0 and a
        // save will insert a block.
        if (index < 0)
            return true;
        const TFlacBlock& block = flac.Blocks[index];
        // The range, and so Size, includes the block header, while ParseComment gets the body
        // alone.
        CommentStart = block.Position;
        CommentEnd = block.End();
        Size = uint32_t(CommentEnd - CommentStart);
        ParseComment(File.Read(block.Position + FlacBlockHeaderSize, block.Size));
        return true;
    }
    const TOggHeaderPackets ogg = ReadOggHeaderPackets(File, start);
    if (!ogg.Found)
        return false;
    Container = ogg.Codec == ocSpeex ? vcOggSpeex : vcOggVorbis;
    CommentStart = ogg.CommentStart;
    CommentEnd = ogg.CommentEnd;
    Size = uint32_t(CommentEnd - CommentStart);
    ParseComment(ogg.Packets.first());
    return true;
}

QByteArray TTagVorbis::BuildComment() const
{
    QByteArray comment;
    if (Container == vcOggVorbis)
        comment += VorbisCommentMark;
    AppendLE32(comment, uint32_t(Vendor.size()));
    comment += Vendor;
    // Items are gathered apart because their count is stored ahead of them and is known only after
    // the loop. An empty text can come only from an item without separator whose key is empty; it
    // is neither written nor counted.
    QByteArray items;
    uint32_t count = 0;
    for (const TTagItem& item : Items.List()) {
        const QByteArray text = item.Flags & ItemWithoutSeparator ? item.Key : item.Key + '=' + item.Value;
        if (text.isEmpty())
            continue;
        AppendLE32(items, uint32_t(text.size()));
        items += text;
        ++count;
    }
    AppendLE32(comment, count);
    comment += items;
    if (Container != vcFLAC)
        comment += char(1);
    return comment;
}

bool TTagVorbis::SaveFlac(const QByteArray& Name, const TFileHandle& File, int64_t At)
{
    // The blocks are walked afresh, so the splice rests on the file as it is now and not on
    // CommentStart and CommentEnd from an earlier read.
    const TFlacMetadata flac = ReadFlacMetadata(File, At);
    // Only a walk that reached the last block knows where the audio frames begin.
    if (flac.Blocks.isEmpty() || !flac.Complete)
        return false;
    Container = vcFLAC;
    const QByteArray body = BuildComment();
    if (uint32_t(body.size()) > FlacMaxBlockSize)
        return false;
    const int index = flac.IndexOf(FlacVorbisComment);
    // Without a comment block the new one goes right after STREAMINFO and takes over its
    // last-block flag.
    const TFlacBlock& before = flac.Blocks.first();
    // The copy is the source up to cut, the new block, then the source from resume on. With an old
    // block at 42 to 142 these are 42 and 142; without one, both are the end of the first block
    // and nothing is dropped.
    const int64_t cut = index >= 0 ? flac.Blocks[index].Position : before.End();
    const int64_t resume = index >= 0 ? flac.Blocks[index].End() : before.End();
    const bool last = index >= 0 ? flac.Blocks[index].Last : before.Last;
    const QByteArray header = FlacBlockHeader(uint8_t((last ? 0x80 : 0) | FlacVorbisComment), uint32_t(body.size()));
    return RewriteThroughCopy(Name, [&](TFileHandle& Copy) {
        if (!CopyFileRange(File, 0, cut, Copy, 0))
            return false;
        // The first block was the last one and now has a successor. Its flag (top bit) is cleared
        // in the copy, or a reader would stop there and take the new block for audio.
        if (index < 0 && before.Last) {
            const QByteArray first(1, char(File.Read(before.Position, 1).at(0) & 0x7F));
            if (!Copy.Write(before.Position, first))
                return false;
        }
        // The operands run left to right, so Copy.Size() is taken after the new block is written
        // and the rest lands right behind it.
        return Copy.Write(cut, header + body) && CopyFileRange(File, resume, File.Size() - resume, Copy, Copy.Size());
    });
}

bool TTagVorbis::SaveOgg(const QByteArray& Name, const TFileHandle& File, int64_t At)
{
    const TOggHeaderPackets ogg = ReadOggHeaderPackets(File, At);
    if (!ogg.Found)
        return false;
    Container = ogg.Codec == ocSpeex ? vcOggSpeex : vcOggVorbis;
    int pageCount = 0;
    const QByteArray pages = BuildOggHeaderPages(ogg, BuildComment(), pageCount);
    // Pages gained or lost by the new header: 3 pages in place of 2 give 1, and the stream's later
    // pages must move up by one in sequence number. With 0 the remainder can be copied unchanged.
    const int shift = pageCount - ogg.PageCount;
    return RewriteThroughCopy(Name, [&](TFileHandle& Copy) {
        if (!CopyFileRange(File, 0, ogg.CommentStart, Copy, 0) || !Copy.Write(ogg.CommentStart, pages))
            return false;
        if (shift == 0)
            return CopyFileRange(File, ogg.End, File.Size() - ogg.End, Copy, Copy.Size());
        return CopyOggPagesRenumbered(File, ogg.End, Copy, ogg.Serial, shift);
    });
}

bool TTagVorbis::DoSave(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    const int64_t start = StreamStart(file);
    const bool saved = ReadFlacMetadata(file, start).IsFlac ? SaveFlac(Name, file, start) : SaveOgg(Name, file, start);
    // Exists stands for the comment itself, not for its items, so it also becomes true after a
    // save with an empty list.
    if (saved)
        Exists = true;
    return saved;
}

bool TTagVorbis::DoRemove(const QByteArray& Name)
{
    // The comment stays, with its vendor text and without items.
    Items.Clear();
    // ResetTag clears the vendor text and puts Container back to Ogg Vorbis, so both are held over
    // the call; DoSave needs the vendor text to write it back.
    const QByteArray vendor = Vendor;
    const TVorbisContainer container = Container;
    ResetTag();
    Vendor = vendor;
    Container = container;
    return DoSave(Name);
}
