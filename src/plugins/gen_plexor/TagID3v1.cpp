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

QByteArray StoredText(const TByteView& Stored, qsizetype Offset, qsizetype Length)
{
    return AnsiToUtf8(TrimmedRightCtl(UpToZero(Stored.Slice(Offset, Length).ToView())));
}

// The track number's text over a table made once, without a heap block or a count of users:
// half the files of a collection carry the tag, and their reads run on every thread.
QByteArray TrackText(uint8_t Track)
{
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
    return TTagBase::GetField(Field);
}

void TTagID3v1::SetField(TTagField Field, const QByteArray& Utf8)
{
    if (Field == tfGenre)
        GenreIndex = GenreIndexOf(Utf8);
    else
        TTagBase::SetField(Field, Utf8);
}

void TTagID3v1::ResetTag()
{
    TTagBase::ResetTag();
    Lyrics.ResetTag();
}

bool TTagID3v1::DoRead(const TFileHandle& File)
{
    // The Lyrics3 block's read below resets it first.
    TTagBase::ResetTag();
    const int64_t size = File.Size();
    if (size >= TagSize) {
        QByteArray scratch;
        const TByteView stored = File.ReadView(size - TagSize, TagSize, scratch);
        if (stored.Size() == TagSize && stored.Matches(0, "TAG"))
            ReadTag(stored);
    }
    return Lyrics.ReadFromOpenFile(File);
}

void TTagID3v1::ReadTag(const TByteView& Stored)
{
    Exists = true;
    Size = TagSize;
    const uint8_t b125 = Stored.U8(125);
    const uint8_t b126 = Stored.U8(126);
    // Version 1.1 keeps the track in byte 126 behind a zero (some writers put a space there).
    const bool v11 = (b125 == 0 || b125 == ' ') && b126 != 0;
    Fields[tfVersion] = v11 ? QByteArrayLiteral("2") : QByteArrayLiteral("1");
    Fields[tfTitle] = StoredText(Stored, 3, 30);
    Fields[tfArtist] = StoredText(Stored, 33, 30);
    Fields[tfAlbum] = StoredText(Stored, 63, 30);
    Fields[tfYear] = StoredText(Stored, 93, 4);
    Fields[tfComment] = StoredText(Stored, 97, v11 ? 28 : 30);
    if (v11)
        Fields[tfTrack] = TrackText(b126);
    GenreIndex = Stored.U8(127);
}

QByteArray TTagID3v1::BuildTag() const
{
    QByteArray tag(TagSize, '\0');
    tag.replace(0, 3, "TAG");
    PutText(tag, 3, 30, Fields[tfTitle]);
    PutText(tag, 33, 30, Fields[tfArtist]);
    PutText(tag, 63, 30, Fields[tfAlbum]);
    PutText(tag, 93, 4, Fields[tfYear]);
    PutText(tag, 97, 30, Fields[tfComment]);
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
    if (!ReplaceFileTail(Name, LocateLyrics3(file).AudioEnd, {}))
        return false;
    Exists = false;
    Size = 0;
    Lyrics.Exists = false;
    Lyrics.Size = 0;
    return true;
}
