/*
 * Reads, edits and rewrites the last 128 bytes of a file together with the Lyrics3 block in front
 * of them. A read copies the bytes into FStored and leaves the five texts there. While
 * FTextsStored is true, GetField and FieldTextInto decode from that copy; the first change to a
 * field other than the genre moves all five into Fields. Track and version go into Fields at once,
 * and the genre lives in GenreIndex alone. BuildTag takes its texts through GetField, so it works
 * in either state.
 */
#include "TagID3v1.h"

#include "ByteView.h"
#include "FileHelpers.h"
#include "FileTail.h"
#include "GenreTable.h"
#include "TextCodec.h"
#include "TextHelpers.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int TagSize = 128;

// Where each text stands in the stored tag; the comment loses its last two bytes to the track
// in version 1.1.
struct TStoredText {
    TTagField Field;
    qsizetype Offset;
    qsizetype Length;
};
constexpr TStoredText StoredTexts[] = {
    {tfTitle, 3, 30}, {tfArtist, 33, 30}, {tfAlbum, 63, 30}, {tfYear, 93, 4}, {tfComment, 97, 30},
};

bool IsVersion11(uint8_t Byte125, uint8_t Byte126)
{
    // Version 1.1 keeps the track in byte 126 behind a zero (some writers put a space there).
    return (Byte125 == 0 || Byte125 == ' ') && Byte126 != 0;
}

// The track number's text over a table made once, without a heap block or a count of users:
// half the files of a collection carry the tag, and their reads run on every thread.
QByteArray TrackText(uint8_t Track)
{
    // Four chars hold the longest text, "255", and its closing zero. The table is static, so the
    // arrays returned below can point into it without a copy.
    static const std::array<std::array<char, 4>, 256> texts = [] {
        std::array<std::array<char, 4>, 256> made{};
        for (int track = 0; track < 256; ++track)
            std::snprintf(made[track].data(), made[track].size(), "%d", track);
        return made;
    }();
    const char* text = texts[Track].data();
    return QByteArray::fromRawData(text, qsizetype(std::strlen(text)));
}

void PutText(QByteArray& Tag, qsizetype Offset, qsizetype Length, const QByteArray& Utf8)
{
    // The cut comes after the conversion because Length counts stored bytes, not UTF-8 ones.
    // Replacing exactly text.size() bytes keeps the tag at 128, and a shorter text leaves its zero
    // padding.
    const QByteArray text = Utf8ToAnsi(Utf8).left(Length);
    Tag.replace(Offset, text.size(), text);
}

} // namespace

TTagID3v1::TTagID3v1()
    : TTagBase(tkID3v1, FieldBit(tfTrack) | FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfAlbum)
                   | FieldBit(tfYear) | FieldBit(tfComment) | FieldBit(tfGenre) | FieldBit(tfVersion))
{
}

QByteArray TTagID3v1::GetField(TTagField Field) const
{
    if (Field == tfGenre)
        return GenreName(GenreIndex);
    if (const std::optional<QByteArrayView> stored = StoredTextOf(Field))
        return AnsiToUtf8(*stored);
    return TTagBase::GetField(Field);
}

void TTagID3v1::FieldTextInto(TTagField Field, QString& Text) const
{
    if (const std::optional<QByteArrayView> stored = StoredTextOf(Field)) {
        AnsiIntoString(*stored, Text);
        return;
    }
    TTagBase::FieldTextInto(Field, Text);
}

void TTagID3v1::SetField(TTagField Field, const QByteArray& Utf8)
{
    if (Field == tfGenre) {
        GenreIndex = GenreIndexOf(Utf8);
        return;
    }
    // One flag covers all five texts, so all are decoded before one changes; otherwise
    // StoredTextOf would go on answering the old text in place of the new one.
    DecodeStoredTexts();
    TTagBase::SetField(Field, Utf8);
}

void TTagID3v1::ResetTag()
{
    TTagBase::ResetTag();
    FTextsStored = false;
    Lyrics.ResetTag();
}

std::optional<QByteArrayView> TTagID3v1::StoredTextOf(TTagField Field) const
{
    if (!FTextsStored)
        return std::nullopt;
    for (const TStoredText& text : StoredTexts) {
        if (text.Field != Field)
            continue;
        const bool v11 = IsVersion11(uint8_t(FStored[125]), uint8_t(FStored[126]));
        // In version 1.1 the comment ends at 97 + 28 = 125, just before the separator and the
        // track byte.
        const qsizetype length = Field == tfComment && v11 ? 28 : text.Length;
        // The view points into FStored, so it holds only until the next read overwrites those
        // bytes.
        return TrimmedRightCtl(UpToZero(QByteArrayView(FStored.data() + text.Offset, length)));
    }
    return std::nullopt;
}

void TTagID3v1::DecodeStoredTexts()
{
    if (!FTextsStored)
        return;
    // The flag must still be true in this loop, as StoredTextOf answers nothing once it is false.
    for (const TStoredText& text : StoredTexts)
        Fields[text.Field] = AnsiToUtf8(*StoredTextOf(text.Field));
    FTextsStored = false;
}

bool TTagID3v1::DoRead(const TFileHandle& File)
{
    // The Lyrics3 block's read below resets it first.
    TTagBase::ResetTag();
    // Without this, a file that has no tag would answer the texts of the file read before.
    FTextsStored = false;
    const int64_t size = File.Size();
    if (size >= TagSize) {
        QByteArray scratch;
        const TByteView stored = File.ReadView(size - TagSize, TagSize, scratch);
        if (stored.Size() == TagSize && stored.Matches(0, "TAG"))
            ReadTag(stored);
    }
    // A missing ID3v1 tag is no failure by itself: the result is that of the Lyrics3 read.
    return Lyrics.ReadFromOpenFile(File);
}

void TTagID3v1::ReadTag(const TByteView& Stored)
{
    Exists = true;
    Size = TagSize;
    // The bytes are copied because the view may rest on DoRead's scratch buffer, which ends with
    // that call.
    std::memcpy(FStored.data(), Stored.Slice(0, TagSize).Data(), TagSize);
    FTextsStored = true;
    const uint8_t b126 = Stored.U8(126);
    const bool v11 = IsVersion11(Stored.U8(125), b126);
    Fields[tfVersion] = v11 ? QByteArrayLiteral("2") : QByteArrayLiteral("1");
    if (v11)
        Fields[tfTrack] = TrackText(b126);
    GenreIndex = Stored.U8(127);
}

QByteArray TTagID3v1::BuildTag() const
{
    QByteArray tag(TagSize, '\0');
    tag.replace(0, 3, "TAG");
    for (const TStoredText& text : StoredTexts)
        PutText(tag, text.Offset, text.Length, GetField(text.Field));
    // The track is never among the undecoded texts, so Fields is current here. A track other than
    // zero overwrites bytes 125 and 126, the last two of a 30-byte comment; zero leaves them to
    // the comment.
    const uint8_t track = uint8_t(LeadingNumber(Fields[tfTrack]) & 0xFF);
    if (track != 0) {
        tag[125] = '\0';
        tag[126] = char(track);
    }
    tag[127] = char(GenreIndex);
    return tag;
}

bool TTagID3v1::DoSave(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    // The whole end of the file is built at once: the Lyrics3 block, then the new tag.
    const QByteArray block = Lyrics.BuildBlock();
    if (!ReplaceFileTail(Name, LocateLyrics3(file).AudioEnd, block + BuildTag()))
        return false;
    // The state changes only after the file was replaced, so a failed save leaves it as it was.
    Exists = true;
    Size = TagSize;
    Lyrics.Exists = !block.isEmpty();
    Lyrics.Size = uint32_t(block.size());
    return true;
}

bool TTagID3v1::DoRemove(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    // An empty tail cuts the file at the end of the audio, which takes the block and the tag
    // together.
    if (!ReplaceFileTail(Name, LocateLyrics3(file).AudioEnd, {}))
        return false;
    // The texts and GenreIndex stay in memory, so a later save writes them again.
    Exists = false;
    Size = 0;
    Lyrics.Exists = false;
    Lyrics.Size = 0;
    return true;
}
