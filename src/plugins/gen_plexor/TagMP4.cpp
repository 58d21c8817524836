/*
 * Collects the known items of an MP4 file as raw typed data, then derives the text fields from
 * them. DoRead builds the atom list itself and ReadFromAtoms takes one already built; both end in
 * ReadItems. ReadItems appends to Items, so that list has to be empty when it starts. Field values
 * go through ItemText, which picks the text form by the item's type and key.
 */
#include "TagMP4.h"

#include "GenreTable.h"

namespace {

constexpr TTagFieldSet Mp4Fields = FieldBit(tfTrack) | FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfAlbum)
    | FieldBit(tfYear) | FieldBit(tfComment) | FieldBit(tfGenre) | FieldBit(tfComposer) | FieldBit(tfEncoder);

// Some literals are split because the letter after the A9 byte is a hexadecimal digit: written
// whole, "\xA9" and "alb" would read as one longer escape that swallows the "a".
constexpr const char* ItemKeys[] = {
    "\xA9nam", "\xA9" "ART", "\xA9wrt", "\xA9" "alb", "\xA9" "day", "\xA9too", "\xA9" "cmt", "\xA9gen",
    "gnre", "trkn", "\xA9grp", "disk", "cpil", "tmpo", "covr", "----",
};

const struct {
    TTagField Field;
    const char* Key;
} FieldItems[] = {
    {tfTrack, "trkn"}, {tfTitle, "\xA9nam"}, {tfArtist, "\xA9" "ART"}, {tfAlbum, "\xA9" "alb"},
    {tfYear, "\xA9" "day"}, {tfComment, "\xA9" "cmt"}, {tfGenre, "\xA9gen"}, {tfComposer, "\xA9wrt"},
    {tfEncoder, "\xA9too"},
};

constexpr qsizetype ValueOffset = 8;

// Value bytes 00 00 00 03 00 0C give "3/12"; a total that is absent or zero leaves just "3".
QByteArray NumberPair(const TByteView& Value)
{
    QByteArray text = QByteArray::number(Value.U16BE(2));
    if (Value.Has(4, 2) && Value.U16BE(4) != 0)
        text += '/' + QByteArray::number(Value.U16BE(4));
    return text;
}

} // namespace

TTagMp4::TTagMp4() : TTagBase(tkMp4, Mp4Fields) {}

void TTagMp4::SetField(TTagField, const QByteArray&) {}

void TTagMp4::ResetTag()
{
    TTagBase::ResetTag();
    Items.clear();
}

// The result points into Items and holds only until that list changes. Key must have at least 4
// bytes, as exactly 4 are compared.
const TMp4Item* TTagMp4::Item(const char* Key) const
{
    for (const TMp4Item& item : Items)
        if (item.Key == QByteArrayView(Key, 4))
            return &item;
    return nullptr;
}

QByteArray TTagMp4::ItemText(const TMp4Item& Item)
{
    const TByteView data(Item.Data);
    if (!data.Has(0, ValueOffset))
        return {};
    const TByteView value = data.From(ValueOffset);
    // A value too short for its number form throws EByteRange and so ends in the empty result
    // below.
    try {
        if (Item.DataType == 1)
            return value.ToByteArray();
        if (Item.DataType == 0 && (Item.Key == "trkn" || Item.Key == "disk"))
            return NumberPair(value);
        if (Item.DataType == 0 && Item.Key == "gnre")
            return QByteArray::number(value.U16BE(0));
        if (Item.DataType == 21 && Item.Key == "tmpo")
            return QByteArray::number(value.U16BE(0));
        if (Item.DataType == 21 && Item.Key == "cpil")
            return QByteArray::number(value.U8(0));
    } catch (const EByteRange&) {
    }
    return {};
}

bool TTagMp4::DoRead(const TFileHandle& File)
{
    TMp4Source source(File);
    TMp4AtomList atoms;
    ReadAtomTree(source, atoms, -1, 0, File.Size());
    return ReadItems(source, atoms);
}

bool TTagMp4::ReadFromAtoms(const TMp4Source& File, const TMp4AtomList& Atoms)
{
    ResetTag();
    try {
        return ReadItems(File, Atoms);
    } catch (const std::exception&) {
        return false;
    }
}

bool TTagMp4::ReadItems(const TMp4Source& File, const TMp4AtomList& atoms)
{
    if (atoms.empty() || !atoms.front().Is("ftyp"))
        return false;
    Exists = true;
    for (const char* key : ItemKeys) {
        const int data = FindAtom(atoms, {"moov", "udta", "meta", "ilst", key, "data"});
        if (data < 0)
            continue;
        TMp4Item item;
        item.Key = QByteArray(key, 4);
        const TMp4Atom& atom = atoms[size_t(data)];
        // A cover nobody draws: its type and size are known without its bytes.
        const bool coverHeadOnly = !ReadsPictureData && item.Key == "covr";
        // The 8 bytes are the type and locale; the minimum keeps a shorter atom from being read
        // past its end. DataSize still gives the full length: for 50000 bytes of contents, Data
        // holds 8 and DataSize says 50000.
        item.Data = coverHeadOnly ? File.Read(atom.Start + atom.HeaderSize, std::min<int64_t>(8, atom.Size - atom.HeaderSize))
                                  : AtomContents(File, atom);
        if (item.Data.isEmpty())
            continue;
        item.DataSize = uint32_t(coverHeadOnly ? atom.Size - atom.HeaderSize : item.Data.size());
        item.DataType = item.Data.size() >= 4 ? TByteView(item.Data).U16BE(2) : 0;
        Items.push_back(std::move(item));
    }
    for (const auto& row : FieldItems)
        if (const TMp4Item* item = Item(row.Key))
            Fields[row.Field] = ItemText(*item);
    if (Fields[tfGenre].isEmpty())
        if (const TMp4Item* genre = Item("gnre")) {
            // The stored number counts from one and GenreName from zero, so 18 asks for
            // GenreName(17). An empty text converts to 0 and gives no genre.
            const int number = ItemText(*genre).toInt();
            if (number >= 1)
                Fields[tfGenre] = GenreName(number - 1);
        }
    return true;
}

bool TTagMp4::DoSave(const QByteArray&)
{
    return false;
}

bool TTagMp4::DoRemove(const QByteArray&)
{
    return false;
}
