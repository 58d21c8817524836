/*
 * Finds, reads, builds and replaces a text block that stands between the audio and an ID3v1 tag,
 * or at the file's end. LocateLyrics3 works backwards from the end of the file; reading, saving
 * and removing each call it afresh, so none relies on an earlier position. Reading fills Fields
 * through ReadFields, and saving turns Fields back into bytes with BuildBlock. Saving and removing
 * replace everything from AudioEnd on, so both must put the ID3v1 bytes back.
 */
#include "TagLyrics3.h"

#include "ByteView.h"
#include "FileHelpers.h"
#include "FileTail.h"
#include "TextCodec.h"
#include "TextHelpers.h"

namespace {

constexpr QByteArrayView Begin = "LYRICSBEGIN";
constexpr QByteArrayView FooterMark = "LYRICS200";
constexpr int FooterSize = 15;
constexpr int ID3v1Size = 128;
// A field's size has five digits, the block's six.
constexpr int MaxFieldText = 99999;

// Bare carriage returns become CR LF, the line ends the block format expects.
QByteArray WithCrLf(const QByteArray& Text)
{
    QByteArray out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        out.append(Text[i]);
        if (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n'))
            out.append('\n');
    }
    return out;
}

// Pads but does not cut: Digits(34, 5) gives "00034", while a longer number would come out wider
// and shift what follows it.
QByteArray Digits(qsizetype Value, int Width)
{
    return QByteArray::number(Value).rightJustified(Width, '0');
}

void AppendField(QByteArray& Block, QByteArrayView ID, const QByteArray& Utf8)
{
    if (TrimCtl(Utf8).isEmpty())
        return;
    // The cut and the size both count bytes after the conversion, since those are the bytes
    // stored.
    const QByteArray text = Utf8ToAnsi(Utf8).left(MaxFieldText);
    Block += ID;
    Block += Digits(text.size(), 5);
    Block += text;
}

// The 128 bytes of the ID3v1 tag that ends the file, when Place found one.
QByteArray ID3v1Bytes(const TFileHandle& File, const TLyrics3Place& Place)
{
    return Place.HasID3v1 ? File.Read(File.Size() - ID3v1Size, ID3v1Size) : QByteArray();
}

} // namespace

TLyrics3Place LocateLyrics3(const TFileHandle& File)
{
    TLyrics3Place place;
    const int64_t size = File.Size();
    // Every read of an MP3 file looks here, twice: the pieces are seen in the file's kept
    // tail, not copied.
    QByteArray scratch;
    const TByteView id3v1 = size >= ID3v1Size ? File.ReadView(size - ID3v1Size, ID3v1Size, scratch) : TByteView();
    place.HasID3v1 = id3v1.Size() == ID3v1Size && id3v1.Matches(0, "TAG");
    place.AudioEnd = size - (place.HasID3v1 ? ID3v1Size : 0);
    const int64_t footerStart = place.AudioEnd - FooterSize;
    if (footerStart < 0)
        return place;
    const TByteView footer = File.ReadView(footerStart, FooterSize, scratch);
    if (!footer.Matches(6, FooterMark))
        return place;
    // The number leaves out the footer itself: "000033" in a footer at offset 1000 puts the
    // block's start and the audio's end at 967, with a BlockSize of 48. Zero, or a length reaching
    // back before the start of the file, means there is no block.
    const int32_t length = NumberOr(TrimCtl(footer.ToView().first(6)), 0);
    if (length <= 0 || length > footerStart)
        return place;
    if (File.ReadView(footerStart - length, Begin.size(), scratch).ToView() != Begin)
        return place;
    place.Found = true;
    place.BlockStart = footerStart - length;
    place.BlockSize = uint32_t(length) + FooterSize;
    place.AudioEnd = place.BlockStart;
    return place;
}

TTagLyrics3::TTagLyrics3()
    : TTagBase(tkLyrics3, FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfAlbum) | FieldBit(tfComment)
                   | FieldBit(tfComposer) | FieldBit(tfLyrics) | FieldBit(tfImageLink))
{
}

bool TTagLyrics3::DoRead(const TFileHandle& File)
{
    ResetTag();
    const TLyrics3Place place = LocateLyrics3(File);
    if (!place.Found)
        return true;
    Exists = true;
    Size = place.BlockSize;
    const QByteArray block = File.Read(place.BlockStart, place.BlockSize - FooterSize);
    ReadFields(TByteView(block).From(Begin.size()));
    return true;
}

// Walks ID, size and text until fewer than 8 bytes are left or an unlisted ID turns up, which also
// leaves the fields behind it unread. A repeated ID overwrites the earlier value.
void TTagLyrics3::ReadFields(const TByteView& Stored)
{
    qsizetype pos = 0;
    while (Stored.Has(pos, 8)) {
        const QByteArrayView id = Stored.Slice(pos, 3).ToView();
        const int32_t length = NumberOr(Stored.Slice(pos + 3, 5).ToView(), 0);
        pos += 8;
        QByteArray text;
        if (length > 0) {
            text = AnsiToUtf8(Stored.Slice(pos, length).ToView());
            pos += length;
        }
        // BuildBlock writes this entry anew, so its text is passed over here instead of ending the
        // loop as an unlisted ID would.
        if (id == "IND")
            continue;
        if (id == "LYR")
            Fields[tfLyrics] = TrimCtl(WithCrLf(text));
        else if (id == "INF")
            Fields[tfComment] = TrimCtl(text);
        else if (id == "AUT")
            Fields[tfComposer] = TrimCtl(text);
        else if (id == "EAL")
            Fields[tfAlbum] = TrimCtl(text);
        else if (id == "EAR")
            Fields[tfArtist] = TrimCtl(text);
        else if (id == "ETT")
            Fields[tfTitle] = TrimCtl(text);
        else if (id == "IMG")
            Fields[tfImageLink] = text;
        else
            break;
    }
}

QByteArray TTagLyrics3::BuildBlock() const
{
    const TTagField used[] = {tfLyrics, tfComposer, tfArtist, tfAlbum, tfComment, tfTitle, tfImageLink};
    bool empty = true;
    for (TTagField field : used)
        empty = empty && Fields[field].isEmpty();
    if (empty)
        return {};
    QByteArray block = Begin.toByteArray();
    block += Fields[tfLyrics].isEmpty() ? "IND0000200" : "IND0000210";
    AppendField(block, "EAL", Fields[tfAlbum]);
    AppendField(block, "EAR", Fields[tfArtist]);
    AppendField(block, "ETT", Fields[tfTitle]);
    AppendField(block, "INF", Fields[tfComment]);
    AppendField(block, "AUT", Fields[tfComposer]);
    AppendField(block, "LYR", Fields[tfLyrics]);
    AppendField(block, "IMG", Fields[tfImageLink]);
    // The size covers "LYRICSBEGIN" and the fields, not these digits: a title "Song" alone gives
    // 11 + 10 + 12 = 33, stored as "000033". Seven fields of 99999 bytes come to 700070, which
    // still fits six digits.
    block += Digits(block.size(), 6);
    block += FooterMark;
    return block;
}

bool TTagLyrics3::DoSave(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    const TLyrics3Place place = LocateLyrics3(file);
    const QByteArray block = BuildBlock();
    // With an empty block only the ID3v1 bytes go back, so saving empty fields drops a block that
    // was there.
    if (!ReplaceFileTail(Name, place.AudioEnd, block + ID3v1Bytes(file, place)))
        return false;
    Exists = !block.isEmpty();
    Size = uint32_t(block.size());
    return true;
}

bool TTagLyrics3::DoRemove(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    const TLyrics3Place place = LocateLyrics3(file);
    if (!place.Found)
        return true;
    if (!ReplaceFileTail(Name, place.AudioEnd, ID3v1Bytes(file, place)))
        return false;
    Exists = false;
    Size = 0;
    return true;
}
