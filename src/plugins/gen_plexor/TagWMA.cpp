#include "TagWMA.h"

#include "AsfEditor.h"

namespace {

constexpr TTagFieldSet PlainFields =
    FieldBit(tfTitle) | FieldBit(tfArtist) | FieldBit(tfComment) | FieldBit(tfCopyright) | FieldBit(tfRating);
constexpr TTagFieldSet ExtendedFields = FieldBit(tfTrack) | FieldBit(tfTitle) | FieldBit(tfArtist)
    | FieldBit(tfAlbum) | FieldBit(tfYear) | FieldBit(tfGenre) | FieldBit(tfComposer) | FieldBit(tfEncoder)
    | FieldBit(tfCopyright) | FieldBit(tfURL) | FieldBit(tfDescription) | FieldBit(tfLyrics) | FieldBit(tfRating)
    | FieldBit(tfVersion) | FieldBit(tfAlbumArtist) | FieldBit(tfPublisher);

// Name equals Wanted (ASCII) in any letter case. Letters of ASCII are compared here; a name
// with other characters goes to Qt's comparison, since some of them fold to ASCII letters.
bool SameNameIgnoringCase(const QString& Name, QLatin1StringView Wanted)
{
    if (Name.size() != Wanted.size())
        return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        const char16_t w = uchar(Wanted[i].toLatin1());
        if (c == w)
            continue;
        if (c >= 0x80)
            return Name.compare(Wanted, Qt::CaseInsensitive) == 0;
        const char16_t lower = c | 0x20;
        if (lower != (w | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}

const char* ExtendedName(TTagField Field)
{
    switch (Field) {
    case tfTrack: return "WM/TrackNumber";
    case tfTitle: return "Title";
    case tfArtist: return "Author";
    case tfAlbum: return "WM/AlbumTitle";
    case tfYear: return "WM/Year";
    case tfComment: return "Description";
    case tfGenre: return "WM/Genre";
    case tfComposer: return "WM/Composer";
    case tfEncoder: return "WM/Encoder";
    case tfCopyright: return "Copyright";
    case tfURL: return "WM/URL";
    case tfDescription: return "Description";
    case tfLyrics: return "WM/Lyrics";
    case tfRating: return "WM/Rating";
    case tfVersion: return "WMFSDKVersion";
    case tfAlbumArtist: return "WM/AlbumArtist";
    case tfPublisher: return "WM/Publisher";
    default: return nullptr;
    }
}

// The plain kind's fields are the content description's texts.
const char* PlainName(TTagField Field)
{
    switch (Field) {
    case tfTitle: return "Title";
    case tfArtist: return "Author";
    case tfComment: return "Description";
    case tfCopyright: return "Copyright";
    case tfRating: return "Rating";
    default: return nullptr;
    }
}

// Copies of a text attribute that stand in another object, or are spelt in another letter
// case, hold the same value to a reader of the file (some muxers write the title both into the
// content description and as "title"): writing the value removes them, or a reader would still
// find the old one. Repeats in the same object are a list of values and stay, unless the value
// is cleared.
bool IsStaleCopy(const TAsfAttribute& First, const TAsfAttribute& Other, bool Clearing)
{
    if (Other.Stream != 0 || Other.Type() != avString || Other.Name.compare(First.Name, Qt::CaseInsensitive) != 0)
        return false;
    return Clearing || Other.Place != First.Place || Other.Name != First.Name;
}

void WriteAttribute(TAsfAttributeList& List, const QString& Name, const QByteArray& Value)
{
    const int index = List.IndexOf(Name);
    if (index < 0) {
        if (!Value.isEmpty())
            List.AddText(Name, Value);
        return;
    }
    const TAsfAttribute first = List.Attributes()[size_t(index)];
    for (int i = int(List.Attributes().size()) - 1; i > index; --i)
        if (IsStaleCopy(first, List.Attributes()[size_t(i)], Value.isEmpty()))
            List.Delete(i);
    if (Value.isEmpty())
        List.Delete(index);
    else
        List.ModifyText(index, Value);
}

} // namespace

TTagWMA::TTagWMA(bool Extended)
    : TTagBase(Extended ? tkExWMA : tkWMA, Extended ? ExtendedFields : PlainFields), Extended(Extended)
{
}

const char* TTagWMA::AttributeNameLatin1(TTagField Field) const
{
    return Extended ? ExtendedName(Field) : PlainName(Field);
}

QString TTagWMA::AttributeName(TTagField Field) const
{
    const char* name = AttributeNameLatin1(Field);
    return name ? QString::fromLatin1(name) : QString();
}

const TExTag* TTagWMA::Entry(TTagField Field) const
{
    const char* name = AttributeNameLatin1(Field);
    if (name == nullptr)
        return nullptr;
    const QLatin1StringView wanted(name);
    // Letter case folds one unit to one unit here, so only names of the wanted length can
    // match: the others are ruled out before any comparison.
    for (const TExTag& entry : Entries)
        if (SameNameIgnoringCase(entry.Name, wanted))
            return &entry;
    return nullptr;
}

QByteArray TTagWMA::GetField(TTagField Field) const
{
    if (!Extended)
        return TTagBase::GetField(Field);
    const TExTag* entry = Entry(Field);
    return entry ? entry->Value : QByteArray();
}

void TTagWMA::SetField(TTagField Field, const QByteArray& Utf8)
{
    if (!Extended) {
        if (Supports(Field))
            TTagBase::SetField(Field, Utf8);
        return;
    }
    const QString name = AttributeName(Field);
    if (name.isEmpty())
        return;
    if (auto* entry = const_cast<TExTag*>(Entry(Field)))
        entry->Value = Utf8;
    else
        Entries.push_back({name, Utf8, 0});
}

void TTagWMA::ResetTag()
{
    TTagBase::ResetTag();
    Entries.clear();
}

bool TTagWMA::DoRead(const TFileHandle& File)
{
    TAsfEditor editor;
    if (!editor.Open(QByteArray(), File))
        return false;
    ReadFromAttributes(editor.Attributes());
    return true;
}

void TTagWMA::ReadFromAttributes(const TAsfAttributeList& Attributes)
{
    ReadKinds(Attributes, Extended ? this : nullptr, Extended ? nullptr : this);
}

void TTagWMA::ReadKinds(const TAsfAttributeList& Attributes, TTagWMA* ExtendedKind, TTagWMA* PlainKind)
{
    if (ExtendedKind) {
        ExtendedKind->ResetTag();
        ExtendedKind->Entries.reserve(Attributes.Attributes().size());
    }
    if (PlainKind)
        PlainKind->ResetTag();
    for (const TAsfAttribute& a : Attributes.Attributes()) {
        if (a.Stream != 0 || a.Type() != avString)
            continue;
        const bool described = PlainKind && a.Place == TAsfPlace::apContentDescription;
        if (!ExtendedKind && !described)
            continue;
        // Both kinds take the content description's texts: each is converted once.
        const QByteArray text = a.Utf8();
        if (ExtendedKind) {
            ExtendedKind->Entries.push_back({a.Name, text, avString});
            ExtendedKind->Exists = true;
        }
        if (!described)
            continue;
        for (int f = 0; f < TagFieldCount; ++f) {
            const char* name = PlainName(TTagField(f));
            if (!name)
                continue;
            const QLatin1StringView wanted(name);
            if (a.Name.size() == wanted.size() && a.Name == wanted && PlainKind->Fields[size_t(f)].isEmpty()) {
                PlainKind->Fields[size_t(f)] = text;
                PlainKind->Exists = true;
            }
        }
    }
}

bool TTagWMA::DoSave(const QByteArray& Name)
{
    TAsfEditor editor;
    if (!editor.Open(Name))
        return false;
    for (int f = 0; f < TagFieldCount; ++f) {
        const TTagField field = TTagField(f);
        const QString attribute = AttributeName(field);
        if (field == tfEncoder || field == tfVersion || attribute.isEmpty())
            continue;
        WriteAttribute(editor.Attributes(), attribute, GetField(field));
    }
    if (!editor.Flush())
        return false;
    Exists = false;
    for (int f = 0; f < TagFieldCount; ++f)
        Exists = Exists || (!AttributeName(TTagField(f)).isEmpty() && !GetField(TTagField(f)).isEmpty());
    return true;
}

bool TTagWMA::DoRemove(const QByteArray& Name)
{
    // The plain kind's texts are also the extended kind's title, artist, comment and
    // copyright: removing them for the plain kind would take them from the other kind too.
    if (!Extended)
        return true;
    ResetTag();
    return DoSave(Name);
}
