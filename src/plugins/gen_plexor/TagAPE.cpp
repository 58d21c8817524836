/*
 * Reads, writes and removes an APE tag that stands at the end of the audio, before any Lyrics3 and
 * ID3v1 blocks. LocateAPE finds the tag from its footer, and reading, saving and removing all
 * start from the place it returns. Reading fills Items, which the field methods look up by key,
 * and BuildTag turns them back into bytes. Saving and removing rewrite the file from the tag's
 * start and put the blocks behind it back unchanged.
 */
#include "TagAPE.h"

#include "ByteView.h"
#include "FileHelpers.h"
#include "FileTail.h"
#include "TagLyrics3.h"
#include "TextHelpers.h"

#include <QtEndian>

namespace {

constexpr QByteArrayView Mark = "APETAGEX";
constexpr int FooterSize = 32;
constexpr uint32_t WrittenVersion = 1000;
constexpr uint32_t FlagHasHeader = 0x80000000u;
// Item flags bits 1-2: 0 UTF-8 text, 1 binary, 2 external link.
constexpr uint32_t ItemTypeBinary = 1;

// Null means the field has no item of its own: tfVersion, though among the fields given to the
// base class, reads as empty and ignores being set.
const char* KeyOfField(TTagField Field)
{
    switch (Field) {
    case tfTrack: return "Track";
    case tfTitle: return "Title";
    case tfArtist: return "Artist";
    case tfAlbum: return "Album";
    case tfYear: return "Year";
    case tfComment: return "Comment";
    case tfGenre: return "Genre";
    case tfCopyright: return "Copyright";
    default: return nullptr;
    }
}

void AppendLE32(QByteArray& Out, uint32_t Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, 4);
}

// Where the tag stands: it ends where the ID3v1 block (a Lyrics3 block and the ID3v1 tag)
// begins, or at the end of the file.
struct TAPEPlace {
    bool Found = false;
    int64_t End = 0;       // end of the footer, start of the ID3v1 block
    int64_t Start = 0;     // start of the tag (its header, when it has one)
    uint32_t ItemsSize = 0;
    uint32_t Count = 0;
};

TAPEPlace LocateAPE(const TFileHandle& File)
{
    TAPEPlace place;
    place.End = LocateLyrics3(File).AudioEnd;
    // With no tag found, Start equals End, so a save inserts the new tag there and replaces
    // nothing.
    place.Start = place.End;
    if (place.End < FooterSize)
        return place;
    QByteArray scratch;
    const TByteView view = File.ReadView(place.End - FooterSize, FooterSize, scratch);
    if (view.Size() < FooterSize || !view.Matches(0, Mark))
        return place;
    const uint32_t tagSize = view.U32LE(12);
    const uint32_t flags = view.U32LE(20);
    // The stored size counts items and footer but not the header. With size 100, the header flag
    // and End 5000, the tag occupies 132 bytes, starts at 4868 and has 68 bytes of items.
    const int64_t occupied = int64_t(tagSize) + ((flags & FlagHasHeader) ? FooterSize : 0);
    // A size that does not fit the file is a broken footer, not a tag.
    if (tagSize < FooterSize || occupied > place.End)
        throw EByteRange();
    place.Found = true;
    place.ItemsSize = tagSize - FooterSize;
    place.Count = view.U32LE(16);
    place.Start = place.End - occupied;
    return place;
}

} // namespace

TTagAPE::TTagAPE()
    : TTagBase(tkAPE, FieldBit(tfTrack) | FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfAlbum)
                   | FieldBit(tfYear) | FieldBit(tfComment) | FieldBit(tfGenre) | FieldBit(tfCopyright)
                   | FieldBit(tfVersion))
{
}

QByteArray TTagAPE::GetField(TTagField Field) const
{
    const char* key = KeyOfField(Field);
    return key ? Items.Value(key) : QByteArray();
}

void TTagAPE::SetField(TTagField Field, const QByteArray& Utf8)
{
    if (const char* key = KeyOfField(Field))
        Items.Set(key, Utf8);
}

void TTagAPE::ResetTag()
{
    TTagBase::ResetTag();
    Items.Clear();
}

bool TTagAPE::DoRead(const TFileHandle& File)
{
    ResetTag();
    const TAPEPlace place = LocateAPE(File);
    if (!place.Found)
        return true;
    Exists = true;
    Size = uint32_t(place.End - place.Start);
    // Counted back from the footer, so a header is skipped without being looked at.
    const int64_t itemsStart = place.End - FooterSize - place.ItemsSize;
    const QByteArray stored = File.Read(itemsStart, place.ItemsSize);
    try {
        ReadItems(TByteView(stored), place.Count);
    } catch (const EByteRange&) {
        // A broken item ends the reading; the items before it stay.
    }
    return true;
}

// An item is a 4-byte value size, 4 bytes of flags, a key ended by a zero byte, then the value.
// Count and the stored bytes both bound the loop, so a count that is too high ends with the data.
void TTagAPE::ReadItems(const TByteView& Stored, uint32_t Count)
{
    qsizetype at = 0;
    for (uint32_t i = 0; i < Count && at < Stored.Size(); ++i) {
        const uint32_t valueSize = Stored.U32LE(at);
        const uint32_t flags = Stored.U32LE(at + 4);
        const qsizetype keyEnd = Stored.FindByte('\0', at + 8);
        if (keyEnd < 0)
            throw EByteRange();
        const QByteArray key = TrimCtl(Stored.Slice(at + 8, keyEnd - at - 8).ToView());
        const TByteView value = Stored.Slice(keyEnd + 1, valueSize);
        at = keyEnd + 1 + valueSize;
        // Binary values keep their bytes exactly, as trimming could cut real data; flags of 2 give
        // type 1 here.
        const bool binary = ((flags >> 1) & 3) == ItemTypeBinary;
        const QByteArray text = binary ? value.ToByteArray() : TrimCtl(value.ToView());
        const int existing = Items.IndexOf(key);
        // A repeated key or an empty value goes through Set, without this item's flags; only a new
        // key with a value is appended with them.
        if (existing >= 0 || text.isEmpty()) {
            Items.Set(key, text);
            continue;
        }
        Items.Append(TTagItem{key, text, flags});
    }
}

// Lays out the items and a footer but no header, so the footer's flags are 0 and LocateAPE adds
// nothing to the size when it reads the tag back.
QByteArray TTagAPE::BuildTag() const
{
    QByteArray items;
    uint32_t count = 0;
    for (const TTagItem& item : Items.List()) {
        // Skipped before counting, so the footer's count matches the items written.
        if (item.Value.isEmpty())
            continue;
        // The value goes without a terminating zero: readers would take one as a second,
        // empty value.
        AppendLE32(items, uint32_t(item.Value.size()));
        AppendLE32(items, item.Flags);
        items += item.Key;
        items += '\0';
        items += item.Value;
        ++count;
    }
    QByteArray tag = items;
    tag += Mark;
    AppendLE32(tag, WrittenVersion);
    // Footer included, as LocateAPE expects: 68 bytes of items give 100.
    AppendLE32(tag, uint32_t(FooterSize + items.size()));
    AppendLE32(tag, count);
    AppendLE32(tag, 0);
    tag.append(8, '\0');
    return tag;
}

bool TTagAPE::DoSave(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    // A broken footer throws here, before the file is touched.
    const TAPEPlace place = LocateAPE(file);
    const QByteArray tag = BuildTag();
    // Must be read before the replacement, which rewrites everything from place.Start on.
    const QByteArray endTags = file.Read(place.End, file.Size() - place.End);
    if (!ReplaceFileTail(Name, place.Start, tag + endTags))
        return false;
    // Set only once the file is written, so a failed save leaves the old state.
    Exists = true;
    Size = uint32_t(tag.size());
    return true;
}

bool TTagAPE::DoRemove(const QByteArray& Name)
{
    const TFileHandle file = OpenRead(Name);
    if (!file)
        return false;
    const TAPEPlace place = LocateAPE(file);
    // Having no tag to remove counts as success, and the file is not written.
    if (!place.Found)
        return true;
    const QByteArray endTags = file.Read(place.End, file.Size() - place.End);
    if (!ReplaceFileTail(Name, place.Start, endTags))
        return false;
    Exists = false;
    Size = 0;
    return true;
}
