/*
 * Turns three objects of an ASF header into one flat list of attributes, lets texts in it be
 * edited and lays changed objects out again. Load walks the bytes of each object and notes with
 * every attribute the place it came from. An edit picks or checks a place by name and size through
 * Fits and sets that place's bit in FChanged. Build encodes the whole list but swaps in only
 * objects whose bit is set. It needs a full Load of the same header first: a list of texts alone
 * would drop the other attributes of a touched object.
 */
#include "AsfAttributes.h"

#include "AsfGuids.h"
#include "TextCodec.h"

#include <QtGlobal>
#include <array>
#include <cstring>

namespace {

constexpr std::array<const char*, 5> DescriptionNames{"Title", "Author", "Copyright", "Description", "Rating"};
constexpr qsizetype MaxWordLength = 0xFFFF;
// 16 bytes of GUID, 2 reserved and 4 of data size; the sub-objects start right after.
constexpr qsizetype ExtensionPreamble = 22;
constexpr uint16_t StoredStringType = 0; // avString as the file stores it

// The zero unit counts towards the size that Build stores and Fits checks: "Title" takes 5 * 2 + 2
// = 12 bytes.
QByteArray WideZ(const QString& Text)
{
    return Utf8ToUtf16LE(Text.toUtf8()) + QByteArray(2, '\0');
}

QByteArray WideZFromUtf8(const QByteArray& Utf8)
{
    return Utf8ToUtf16LE(Utf8) + QByteArray(2, '\0');
}

// The names a thread met last, shared by the attributes that bear them: every file of a
// collection names the same few attributes.
class TRecentNames {
public:
    // The name of Units UTF-16LE units at Bytes when it was met, else null.
    QString Find(const char* Bytes, qsizetype Units) const
    {
        // Unfilled slots are null strings of size 0, so they can match only a search for 0 units,
        // which NameText never makes.
        for (const QString& name : FNames)
            if (name.size() == Units && std::memcmp(name.utf16(), Bytes, size_t(Units) * 2) == 0)
                return name;
        return QString();
    }
    void Add(const QString& Name)
    {
        FNames[FNext] = Name;
        // A ring: after slot 23 comes (23 + 1) % 24 = 0, so the 25th name takes the place of the
        // first.
        FNext = (FNext + 1) % FNames.size();
    }

private:
    std::array<QString, 24> FNames;
    size_t FNext = 0;
};

// UTF-16LE bytes up to the first zero unit, as text.
QString NameText(const TByteView& Bytes)
{
    // An odd last byte is no unit and is left out: 7 bytes give 3 units.
    qsizetype units = Bytes.Size() / 2;
    for (qsizetype i = 0; i < units; ++i)
        if (Bytes.U16LE(2 * i) == 0) {
            units = i;
            break;
        }
    // Compared as stored: only a little-endian machine holds its texts in the same bytes.
    thread_local TRecentNames recent;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // Settled before the search, since an empty name would match an unfilled slot and get its
        // null string, which here means "not met".
        if (units == 0)
            return QString(0, Qt::Uninitialized);
        if (QString known = recent.Find(Bytes.Data(), units); !known.isNull())
            return known;
    }
    // Names without surrogates and byte-order marks (all that players write) are taken unit by
    // unit; the rest go the long way, which settles unpaired surrogates.
    QString name(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const uint16_t unit = Bytes.U16LE(2 * i);
        // Returns without adding to the recent names, so those hold only texts whose units equal
        // the stored bytes, as the comparison in Find needs.
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFEFF)
            return QString::fromUtf8(Utf16ToUtf8(Bytes.Slice(0, units * 2).ToView(), TByteOrder::boLittleEndian));
        name[i] = QChar(unit);
    }
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        recent.Add(name);
    return name;
}

QByteArray Word(uint32_t Value) { return AsfNumberBytes(Value, 2); }
QByteArray DWord(uint32_t Value) { return AsfNumberBytes(Value, 4); }

// The match is exact, letter case included: "title" has no slot and goes to the extended
// description, although IndexOf would find it under "Title".
int DescriptionSlot(const QString& Name)
{
    for (size_t i = 0; i < DescriptionNames.size(); ++i)
        if (Name == QLatin1String(DescriptionNames[i]))
            return int(i);
    return -1;
}

void LoadDescription(const TAsfObject& Object, std::vector<TAsfAttribute>& Out)
{
    const TByteView view(Object.Contents);
    // The texts follow the five 2-byte lengths. With lengths 12, 0, 0, 8, 0 the title lies at 10
    // to 21 and the description at 22 to 29.
    qsizetype at = 10;
    for (int i = 0; i < 5; ++i) {
        const uint16_t length = view.U16LE(2 * i);
        const TByteView text = view.Slice(at, length);
        at += length;
        // An empty text is not listed; Build gives a slot without an attribute the length 0 again.
        if (length > 0)
            Out.push_back({QLatin1String(DescriptionNames[i]), 0, text.ToByteArray(), TAsfPlace::apContentDescription});
    }
}

// TextsOnly: attributes of other types are passed over (a reader of the texts has no use for
// the bytes of a picture).
void LoadExtended(const TAsfObject& Object, std::vector<TAsfAttribute>& Out, bool TextsOnly)
{
    const TByteView view(Object.Contents);
    const uint16_t count = view.U16LE(0);
    qsizetype at = 2;
    for (int i = 0; i < count; ++i) {
        const uint16_t nameLength = view.U16LE(at);
        const TByteView name = view.Slice(at + 2, nameLength);
        at += 2 + nameLength;
        const uint16_t type = view.U16LE(at);
        const uint16_t valueLength = view.U16LE(at + 2);
        const TByteView value = view.Slice(at + 4, valueLength);
        at += 4 + valueLength;
        // Passed over only after the offset has moved beyond the value, so the next entry is still
        // read from its start.
        if (TextsOnly && type != StoredStringType)
            continue;
        Out.push_back({NameText(name), type, value.ToByteArray(), TAsfPlace::apExtendedContent});
    }
}

void LoadMetadata(const TAsfObject& Object, std::vector<TAsfAttribute>& Out, bool TextsOnly)
{
    const TByteView view(Object.Contents);
    const uint16_t count = view.U16LE(0);
    qsizetype at = 2;
    for (int i = 0; i < count; ++i) {
        const uint16_t reserved = view.U16LE(at);
        const uint16_t stream = view.U16LE(at + 2);
        const uint16_t nameLength = view.U16LE(at + 4);
        const uint16_t type = view.U16LE(at + 6);
        const uint32_t valueLength = view.U32LE(at + 8);
        // Each record opens with 12 fixed bytes (four 16-bit fields and a 32-bit length), then
        // name and value: a 10-byte name with a 4-byte value puts the next record 26 bytes on.
        const TByteView name = view.Slice(at + 12, nameLength);
        // Checked before the cast: where qsizetype has 32 bits, a length of 0xFFFFFFFF would turn
        // negative.
        if (valueLength > uint32_t(view.Size()))
            throw EByteRange();
        const TByteView value = view.Slice(at + 12 + nameLength, qsizetype(valueLength));
        at += 12 + nameLength + qsizetype(valueLength);
        if (TextsOnly && type != StoredStringType)
            continue;
        // Stream and reserved field are kept even though IndexOf finds only stream 0, because
        // Build writes the records of all streams back.
        Out.push_back({NameText(name), type, value.ToByteArray(), TAsfPlace::apMetadata, stream, reserved});
    }
}

// The sub-objects of a header extension's data.
TAsfObjectList ExtensionObjects(const TAsfObject& Extension)
{
    const TByteView view(Extension.Contents);
    // The size at offset 18 counts the sub-objects alone, without the 22 bytes before them.
    const uint32_t size = view.U32LE(18);
    if (size > uint32_t(view.Size() - ExtensionPreamble))
        throw EByteRange();
    TAsfObjectList list = SplitAsfObjects(view.Slice(ExtensionPreamble, qsizetype(size)));
    // A list cut short counts as damage, since Build would write back only the objects split so
    // far and lose the rest.
    if (!list.Complete)
        throw EByteRange();
    return list;
}

// Prefix is the GUID and the reserved field, 18 bytes; the data size is worked out anew from the
// joined objects.
TAsfObject MakeExtension(const QByteArray& Prefix, const std::vector<TAsfObject>& Objects)
{
    const QByteArray data = JoinAsfObjects(Objects);
    return {AsfGuids::View(AsfGuids::HeaderExtension).toByteArray(), Prefix + DWord(uint32_t(data.size())) + data};
}

// Tells whether a text or name can be stored at Place, whose length fields mostly have 16 bits. A
// text of 40000 basic characters takes 80002 bytes, over 65535, and fits only the metadata with
// its 32-bit value length.
bool Fits(TAsfPlace Place, const QString& Name, qsizetype ValueBytes)
{
    switch (Place) {
    case TAsfPlace::apContentDescription: return DescriptionSlot(Name) >= 0 && ValueBytes <= MaxWordLength;
    case TAsfPlace::apExtendedContent: return ValueBytes <= MaxWordLength && WideZ(Name).size() <= MaxWordLength;
    case TAsfPlace::apMetadata: return WideZ(Name).size() <= MaxWordLength;
    }
    return false;
}

} // namespace

TAsfValueType TAsfAttribute::Type() const
{
    // Indexed by the stored type: 0 gives avString, 3 gives avDWord, and 7 or more is avOther.
    static constexpr TAsfValueType FromStored[] = {avString, avBinary, avBool, avDWord, avQWord, avWord, avGuid};
    return StoredType < std::size(FromStored) ? FromStored[StoredType] : avOther;
}

QByteArray TAsfAttribute::Utf8() const
{
    if (Type() != avString)
        return {};
    // Rounded down to whole units, then stripped of every zero unit at the end, not just one; a
    // value of zeros alone gives an empty text.
    qsizetype length = Value.size() & ~qsizetype(1);
    while (length >= 2 && Value[length - 1] == 0 && Value[length - 2] == 0)
        length -= 2;
    return Utf16ToUtf8(QByteArrayView(Value.constData(), length), TByteOrder::boLittleEndian);
}

bool TAsfAttributeList::Load(const TAsfHeader& Header, bool TextsOnly)
{
    FAttributes.clear();
    FAttributes.reserve(16);
    FChanged = 0;
    try {
        // The order of loading is the order of the list, so IndexOf prefers the content
        // description to the extended one, and that to the metadata.
        if (const TAsfObject* description = Header.Find(AsfGuids::ContentDescription))
            LoadDescription(*description, FAttributes);
        if (const TAsfObject* extended = Header.Find(AsfGuids::ExtendedContentDescription))
            LoadExtended(*extended, FAttributes, TextsOnly);
        if (const TAsfObject* extension = Header.Find(AsfGuids::HeaderExtension))
            for (const TAsfObject& object : ExtensionObjects(*extension).Objects)
                if (object.Is(AsfGuids::Metadata)) {
                    LoadMetadata(object, FAttributes, TextsOnly);
                    // Only the first metadata object is taken, the same one that Build replaces.
                    break;
                }
    } catch (const EByteRange&) {
        // Attributes read before the damage stay in the list, so they can still be shown; the
        // result is what keeps the caller from writing.
        return false;
    }
    return true;
}

int TAsfAttributeList::IndexOf(const QString& Name) const
{
    for (size_t i = 0; i < FAttributes.size(); ++i)
        if (FAttributes[i].Stream == 0 && FAttributes[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An attribute that has to move ends up last in the list, so Index and the indexes after it then
// stand for other attributes.
void TAsfAttributeList::ModifyText(int Index, const QByteArray& Utf8)
{
    TAsfAttribute& attribute = FAttributes[size_t(Index)];
    const QByteArray value = WideZFromUtf8(Utf8);
    if (!Fits(attribute.Place, attribute.Name, value.size())) {
        // Copied first, because Delete erases the element that the reference stands for.
        const QString name = attribute.Name;
        Delete(Index);
        AddText(name, Utf8);
        return;
    }
    // Whatever type was stored becomes a text, as the value now holds UTF-16LE.
    attribute.StoredType = 0;
    attribute.Value = value;
    Touch(attribute.Place);
}

void TAsfAttributeList::AddText(const QString& Name, const QByteArray& Utf8)
{
    const QByteArray value = WideZFromUtf8(Utf8);
    TAsfPlace place = TAsfPlace::apMetadata;
    for (TAsfPlace candidate : {TAsfPlace::apContentDescription, TAsfPlace::apExtendedContent})
        if (Fits(candidate, Name, value.size())) {
            place = candidate;
            break;
        }
    // The content description holds each of its texts once: a second one goes to the
    // extended description.
    if (place == TAsfPlace::apContentDescription)
        for (const TAsfAttribute& other : FAttributes)
            if (other.Place == place && other.Name == Name)
                place = TAsfPlace::apExtendedContent;
    FAttributes.push_back({Name, 0, value, place});
    Touch(place);
}

void TAsfAttributeList::Delete(int Index)
{
    // Marked before the erase, while the place can still be read; the object must be rebuilt even
    // if this was its last attribute.
    Touch(FAttributes[size_t(Index)].Place);
    FAttributes.erase(FAttributes.begin() + Index);
}

TAsfHeader TAsfAttributeList::Build(const TAsfHeader& Header) const
{
    std::array<QByteArray, 5> texts;
    QByteArray extended;
    QByteArray metadata;
    int extendedCount = 0;
    int metadataCount = 0;
    bool anyText = false;
    for (const TAsfAttribute& a : FAttributes) {
        const QByteArray name = WideZ(a.Name);
        switch (a.Place) {
        case TAsfPlace::apContentDescription:
            // The slot is never -1 here: Load takes these names from the table, and AddText
            // chooses this place only when Fits has found one.
            texts[size_t(DescriptionSlot(a.Name))] = a.Value;
            anyText = true;
            break;
        case TAsfPlace::apExtendedContent:
            extended += Word(uint32_t(name.size())) + name + Word(a.StoredType) + Word(uint32_t(a.Value.size())) + a.Value;
            ++extendedCount;
            break;
        case TAsfPlace::apMetadata:
            metadata += Word(a.Reserved) + Word(a.Stream) + Word(uint32_t(name.size())) + Word(a.StoredType)
                + DWord(uint32_t(a.Value.size())) + name + a.Value;
            ++metadataCount;
            break;
        }
    }
    QByteArray description;
    for (const QByteArray& text : texts)
        description += Word(uint32_t(text.size()));
    for (const QByteArray& text : texts)
        description += text;

    TAsfHeader out = Header;
    std::vector<TAsfObject>& objects = out.Children.Objects;
    // Works on the first object with the GUID and keeps its position among the others. It returns
    // right after an erase, which leaves the iterator invalid.
    const auto replace = [&objects](const char* Guid, bool Keep, const QByteArray& Contents) {
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it->Is(Guid)) {
                if (Keep)
                    it->Contents = Contents;
                else
                    objects.erase(it);
                return;
            }
        if (Keep)
            objects.push_back({AsfGuids::View(Guid).toByteArray(), Contents});
    };
    if (Touched(TAsfPlace::apContentDescription))
        replace(AsfGuids::ContentDescription, anyText, description);
    if (Touched(TAsfPlace::apExtendedContent))
        replace(AsfGuids::ExtendedContentDescription, extendedCount > 0, Word(uint32_t(extendedCount)) + extended);
    // The metadata lies inside the header extension, so the extension is taken apart, changed and
    // stored as a whole.
    if (Touched(TAsfPlace::apMetadata)) {
        const TAsfObject metadataObject{AsfGuids::View(AsfGuids::Metadata).toByteArray(),
                                        Word(uint32_t(metadataCount)) + metadata};
        // Used only when the header has no extension yet; an existing one keeps its own first 18
        // bytes.
        QByteArray prefix = AsfGuids::View(AsfGuids::HeaderExtensionReserved).toByteArray() + Word(6);
        std::vector<TAsfObject> inner;
        const TAsfObject* extension = out.Find(AsfGuids::HeaderExtension);
        if (extension) {
            prefix = extension->Contents.left(ExtensionPreamble - 4);
            // Throws EByteRange for a damaged extension, which Load has met before; a header that
            // Load refused must not come here.
            inner = ExtensionObjects(*extension).Objects;
        }
        bool placed = false;
        for (auto it = inner.begin(); it != inner.end(); ++it)
            if (it->Is(AsfGuids::Metadata)) {
                if (metadataCount > 0)
                    *it = metadataObject;
                else
                    inner.erase(it);
                placed = true;
                break;
            }
        if (!placed && metadataCount > 0)
            inner.push_back(metadataObject);
        // The extension stays even with no objects left in it. Prefix and inner are copies, so
        // changing the list that extension points into does no harm.
        replace(AsfGuids::HeaderExtension, true, MakeExtension(prefix, inner).Contents);
    }
    return out;
}
