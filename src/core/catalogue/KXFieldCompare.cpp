/*
 * Orders and compares catalogue records by one field, for sorting and for equality tests.
 * TFieldKeyOrder decides once, in its constructor, where a field's key comes from and how two keys
 * compare; after that a caller either pairs MakeKey with Compare, or packs many records with
 * MakeSortEntry and compares the packed entries with CompareEntries. Packed texts share one byte
 * arena that grows while entries are made, so an entry first holds an offset, and its Key pointer
 * has to be set once the arena is complete. FieldEqFunction picks equality tests separately, with
 * rules that differ from the ordering for some fields. Both routes throw EKXError for a field they
 * cannot handle.
 */
#include "catalogue/KXFieldCompare.h"

#include "catalogue/KXDataBase.h"
#include "util/BroxTextUtils.h"
#include "util/KXCollation.h"
#include "util/KXError.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose the sign: a difference
// of 4294967296 would become 0.
int Sign(int64_t v)
{
    return (v > 0) - (v < 0);
}

// A day or second difference rounded to an integer, halves to even, as a sign.
int RoundedSign(double difference)
{
    // With the default rounding mode a difference of 0.5 gives 0 and counts as equal, while 0.6
    // gives 1 and 1.5 gives 2.
    const double r = std::nearbyint(difference);
    return (r > 0) - (r < 0);
}

// An empty text passes too, so CompareTexts orders an empty text against a number ordinally and
// the empty one comes first.
bool AllAsciiDigits(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// Changes a to z and nothing else; Cyrillic and accented letters keep their case under this
// folding.
char16_t FoldAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Folding goes to capitals, which places the characters between Z and a after the letters: "a"
// becomes 0x41 and sorts before "_" (0x5F). When one text is the beginning of the other, the
// shorter comes first.
int CompareAsciiFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a[i].unicode()), y = FoldAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return Sign(a.size() - b.size());
}

using TTextOf = std::function<QString(TDBFieldID)>;

// The getter is moved into the returned function and called twice per comparison, once for each
// record. Without case sensitivity the full Unicode upper-casing applies, not the ASCII folding
// used for ordering.
TFieldEqFunction EqualByText(TTextOf text, bool caseSens)
{
    if (caseSens)
        return [text = std::move(text)](TDBFieldID a, TDBFieldID b) { return text(a) == text(b); };
    return [text = std::move(text)](TDBFieldID a, TDBFieldID b) { return UpperCasedEqual(text(a), text(b)); };
}

// Texts stored in the record are read in place.
TFieldEqFunction EqualByString(TDynString index, bool caseSens)
{
    if (caseSens)
        return [index](TDBFieldID a, TDBFieldID b) { return a->Str(index) == b->Str(index); };
    return [index](TDBFieldID a, TDBFieldID b) { return UpperCasedEqual(a->Str(index), b->Str(index)); };
}

// Call this for fields that IsNumberField accepts, or for fkxFileSize and fkxDiscSN. Any other
// field falls into the default branch and would be read as a bit of Mark.
int64_t NumberOf(const TKXDataBase& db, TFields field, TDBFieldID id)
{
    const TDBFieldBinData& bin = id->BinData;
    switch (field) {
    case fkxExist: return bin.Exist;
    case fkxCustMark: return id->CustMark();
    case fkxState: return id->State();
    case fkxMark: return bin.Mark;
    case fkxRate: return bin.Rate;
    case fkxPlayCount: return bin.PlayCount;
    case fkxPlayListEntryCnt: return bin.PlayListEntryCnt;
    case fkxAbsIndex: return db.AbsIndex(id);
    case fkxRotation: return bin.Rotation;
    case fkxBitRate: return bin.BitRate;
    case fkxSampleRate: return bin.SampleRate;
    case fkxAccesCount: return bin.AccessCount;
    case fkxSkipCount: return bin.SkipCount;
    case fkxDriveType: return bin.DriveType;
    case fkxBPM: return bin.BPM;
    case fkxGain: return bin.Gain;
    case fkxFileSize: return bin.FileSize;
    case fkxDiscSN: return bin.DiscSN;
    case fkxBrokenLink: return (id->State() & KXStateBrokenLink) != 0;
    default: // fkxUserFlag .. fkxFlag8
        // The distance from fkxUserFlag is the bit number, so the flag fields must stay
        // consecutive and in bit order. The field two places after fkxUserFlag reads bit 2: a Mark
        // of 4 gives 1, a Mark of 3 gives 0.
        return (bin.Mark >> (field - fkxUserFlag)) & 1;
    }
}

// fkxFileSize and fkxDiscSN are absent although NumberOf reads them: sizes are tested for equality
// by their displayed text, and serial numbers are ordered as text.
bool IsNumberField(TFields field)
{
    switch (field) {
    case fkxExist: case fkxCustMark: case fkxState: case fkxMark: case fkxRate: case fkxPlayCount:
    case fkxPlayListEntryCnt: case fkxAbsIndex: case fkxRotation: case fkxBitRate: case fkxSampleRate:
    case fkxAccesCount: case fkxSkipCount: case fkxDriveType: case fkxBPM: case fkxGain:
    case fkxUserFlag: case fkxHiden: case fkxNL: case fkxFlag4: case fkxFlag5: case fkxFlag6:
    case fkxFlag7: case fkxFlag8: case fkxBrokenLink:
        return true;
    default:
        return false;
    }
}

// fkxTrack is not listed, though its text is stored in the record as well, because ordering needs
// the padded form from DerivedTextOf.
std::optional<TDynString> StoredString(TFields field)
{
    switch (field) {
    case fkxTitle: return dsTitle;
    case fkxComment: return dsComment;
    case fkxURL: return dsURL;
    case fkxLirics: return dsLirics;
    case fkxTrackList: return dsTrackList;
    case fkxCopyright: return dsCopyright;
    case fkxCUESheet: return dsCUESheet;
    case fkxAdditional1: return dsAdditional1;
    case fkxAdditional2: return dsAdditional2;
    case fkxFilePath: return dsFilePath;
    default: return std::nullopt;
    }
}

// Dictionary fields: the first six compare by dictionary order whenever case counts; the
// others use the collation on their values when both flags are set.
std::optional<TKXDictionaryKind> ListedKind(TFields field, bool& orderedAlways)
{
    orderedAlways = true;
    switch (field) {
    case fkxArtist: return dkArtists;
    case fkxAlbumArtist: return dkAlbumArtists;
    case fkxAlbum: return dkAlbums;
    case fkxGenre: return dkGenres;
    case fkxLang: return dkLangs;
    case fkxDate: return dkDates;
    default: break;
    }
    orderedAlways = false;
    switch (field) {
    case fkxTempo: return dkTempes;
    case fkxMod: return dkMods;
    case fkxFullAlbumName: return dkFullAlbumNames;
    case fkxFileChanelMode: return dkFileChanelModes;
    case fkxEncoder: return dkEncoders;
    case fkxPublisher: return dkPublishers;
    case fkxComposer: return dkComposers;
    default: return std::nullopt;
    }
}

// The dictionary whose entry holds an extra text.
std::optional<TKXDictionaryKind> ExtraOwner(TFields field)
{
    switch (field) {
    case fkxGenreTree: case fkxGenreComment: return dkGenres;
    case fkxAlbumComment: case fkxAlbumLabel: case fkxAlbumType: return dkFullAlbumNames;
    case fkxArtistComment: case fkxArtistLang: case fkxArtistSub: case fkxArtistSubOld:
    case fkxArtistStartDate: case fkxArtistSame: case fkxArtistAlbums: case fkxArtistImgFolder:
        return dkArtists;
    default: return std::nullopt;
    }
}

// fkxTime is not served here; callers read BinData.Time themselves, since the default branch
// returns HotPoint.
double DateOf(TFields field, TDBFieldID id)
{
    const TDBFieldBinData& bin = id->BinData;
    switch (field) {
    case fkxLastChangeListTime: return bin.LastChangeListTime;
    case fkxLastPlayedTime: return bin.LastPlayedTime;
    case fkxAddedTime: return bin.AddedTime;
    case fkxFileDate: return bin.FileCreationTime;
    default: return bin.HotPoint;
    }
}

bool IsDateField(TFields field)
{
    // Relies on the order of the enumeration: a field inserted between these two counts as a date
    // and needs its own case in DateOf, or it is compared by HotPoint.
    return field >= fkxLastChangeListTime && field <= fkxHotPoint;
}

// The extension with its dot, as the file type is compared.
QString DottedFileType(const TKXDataBase& db, TDBFieldID id)
{
    const QString type = db.FileType(id);
    // "mp3" becomes ".mp3", while an empty type and a lone dot stay as they are.
    return type.isEmpty() || type == u"." ? type : u'.' + type;
}

[[noreturn]] void InvalidCompareField(const TKXDataBase& db, TFields field)
{
    throw EKXError(QStringLiteral("%1 - Недопустимое поле базы данных.").arg(db.FieldName(field)));
}

[[noreturn]] void InvalidEqField(const TKXDataBase& db, TFields field)
{
    throw EKXError(QStringLiteral("TKXDataBase.GetEqFnc: Недопустимое поле базы данных - %1.").arg(db.FieldName(field)));
}

// The fields compared by getter texts derived from other values.
bool IsDerivedText(TFields field)
{
    switch (field) {
    case fkxFolder: case fkxFileName: case fkxAbsPath: case fkxDriveName: case fkxFileType: case fkxTrack:
        return true;
    default:
        return false;
    }
}

QString DerivedTextOf(const TKXDataBase& db, TFields field, TDBFieldID id)
{
    switch (field) {
    case fkxFolder: return db.Folder(id);
    case fkxFileName: return db.FileName(id);
    case fkxAbsPath: return db.AbsPath(id);
    case fkxDriveName: return db.DriveName(id);
    case fkxFileType: return DottedFileType(db, id);
    // Padding makes text order follow numeric order: "7" and "12" become "000007" and "000012",
    // where the bare texts would put "12" first. Padded numbers also take the digit shortcut in
    // CompareTexts.
    default: return PadLeftChar(id->GetStr(dsTrack), u'0', 6); // fkxTrack
    }
}

} // namespace

// Without the locale, ignoring case covers ASCII letters alone; with it, the collation decides
// what differs by case.
TKXTextCompare TextCompareKind(bool useLangLocale, bool caseSens)
{
    if (caseSens)
        return useLangLocale ? tcLocale : tcOrdinal;
    return useLangLocale ? tcLocaleWOCase : tcAsciiFolded;
}

int CompareTexts(QStringView a, QStringView b, TKXTextCompare kind)
{
    switch (kind) {
    case tcOrdinal: return Sign(a.compare(b));
    case tcAsciiFolded: return CompareAsciiFolded(a, b);
    default:
        // Decimal digits collate in ordinal order: track numbers need no collator.
        if (AllAsciiDigits(a) && AllAsciiDigits(b))
            return Sign(a.compare(b));
        return CollateTexts(a, b, kind == tcLocale);
    }
}

// Appends the text's sort key to the arena and describes it in the entry. Keys are built so that
// comparing bytes gives the order of the chosen kind, which lets CompareTextEntries work without
// knowing that kind.
void MakeTextEntry(QStringView text, TKXTextCompare kind, TSortEntry& entry, std::vector<uint8_t>& arena)
{
    const size_t start = arena.size();
    if (kind == tcLocale || kind == tcLocaleWOCase)
        AppendCollationKey(text, kind == tcLocale, arena);
    else
        for (QChar c : text) {
            // Big-endian code units: byte order is code-unit order.
            const char16_t u = kind == tcAsciiFolded ? FoldAscii(c.unicode()) : c.unicode();
            arena.push_back(uint8_t(u >> 8));
            arena.push_back(uint8_t(u));
        }
    // An offset is stored because later appends may move the arena's memory. It has 32 bits, so
    // the arena must stay below 4 GiB.
    entry.KeyOffset = uint32_t(start);
    entry.KeyLength = uint32_t(arena.size() - start);
    uint64_t prefix = 0;
    // Packs the first eight key bytes with the first one highest, so that an integer comparison
    // equals a byte comparison; missing bytes count as zero. The ordinal text "AB" has the key 00
    // 41 00 42 and gives 0x0041004200000000.
    for (size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < entry.KeyLength ? arena[start + i] : 0);
    entry.Value = prefix;
}

// Most significant bytes first: differing prefixes settle the order without touching the arena.
// The Key pointers are needed once both keys exceed eight bytes.
int CompareTextEntries(const TSortEntry& a, const TSortEntry& b)
{
    if (a.Value != b.Value)
        return a.Value < b.Value ? -1 : 1;
    const uint32_t n = std::min(a.KeyLength, b.KeyLength);
    // With eight bytes or fewer in the shorter key, the equal prefixes have already covered it and
    // the lengths decide. That also separates a key ending early from one that goes on with zero
    // bytes.
    if (n > 8) {
        const int c = std::memcmp(a.Key + 8, b.Key + 8, n - 8);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return (a.KeyLength > b.KeyLength) - (a.KeyLength < b.KeyLength);
}

QString UpperCased(const QString& s)
{
    return s.toUpper();
}

namespace {

// Characters whose upper case is the one character QChar::toUpper gives, as the whole text's
// upper-casing makes it: Latin-1, Latin Extended-A and Cyrillic, but for the two of them that
// become two characters (ß and ŉ).
bool HasOneCharUpperCase(char16_t c)
{
    return (c <= 0x17F && c != 0xDF && c != 0x149) || (c >= 0x400 && c <= 0x52F);
}

} // namespace

// Returns a view into buffer, valid until buffer is next changed or destroyed. s must not point
// into buffer, which is resized before the first character is read. Reusing one buffer over many
// calls saves allocations.
QStringView UpperCasedInto(QStringView s, QString& buffer)
{
    const qsizetype n = s.size();
    const char16_t* in = s.utf16();
    buffer.resize(n);
    char16_t* out = reinterpret_cast<char16_t*>(buffer.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
        } else if (HasOneCharUpperCase(c)) {
            out[i] = char16_t(QChar::toUpper(char32_t(c)));
        } else {
            // Starts again with the whole text, because upper-casing may change the length:
            // "Straße" has six characters and becomes "STRASSE" with seven. The loop must end
            // here, as out still points to the replaced memory.
            buffer = s.toString().toUpper();
            break;
        }
    }
    return buffer;
}

bool UpperCasedEqual(QStringView a, QStringView b)
{
    // Identical texts are settled first, without building the two upper-cased copies.
    return a == b || a.toString().toUpper() == b.toString().toUpper();
}

// Chooses source, kind and text comparison for the field once, so that making and comparing keys
// needs no further validation. Throws EKXError for a field without an order. The database is held
// by reference and must outlive this object.
TFieldKeyOrder::TFieldKeyOrder(const TKXDataBase& db, TFields field, bool useLangLocale, bool caseSens)
    : FDB(db), FField(StripFieldFlag(field)), FText(TextCompareKind(useLangLocale, caseSens))
{
    bool orderedAlways = false;
    if (FField == fkxDiscSN) {
        // The second item's text first: an ascending sort puts the larger text first.
        FSource = srcSerial;
        // Serial numbers compare as decimal texts: "9" is larger than "10", so 9 precedes 10 in an
        // ascending sort.
        FKind = kkTextReversed;
    } else if (IsNumberField(FField) || FField == fkxFileSize || FField == fkxKarma) {
        FSource = srcNumber;
    } else if (IsDateField(FField) || FField == fkxTime) {
        FSource = srcDate;
        // Rounded kinds treat values less than half a unit apart as equal, such as 10.2 and 10.6;
        // the exact kind tells them apart.
        switch (FField) {
        case fkxLastPlayedTime: case fkxLastChangeListTime: FKind = kkRoundedReversed; break; // most recent first
        case fkxFileDate: case fkxHotPoint: FKind = kkExact; break;
        default: FKind = kkRounded; break; // fkxAddedTime, fkxTime
        }
    } else if (FField == fkxCUEShift || FField == fkxNull) {
        InvalidCompareField(db, FField);
    } else if (const auto index = StoredString(FField)) {
        FSource = srcString;
        FString = *index;
        FKind = kkText;
    } else if (IsDerivedText(FField)) {
        FSource = srcDerived;
        FKind = kkText;
    } else if (const auto kind = ListedKind(FField, orderedAlways)) {
        FListed = *kind;
        FKind = kkText;
        FSource = srcListed;
        // A dictionary position replaces the text where dictionary order is wanted. Artists take
        // it whenever case counts; composers take it when case counts and the locale is off, and
        // with both flags set they collate their values.
        if (caseSens && (orderedAlways || !useLangLocale)) {
            FSource = srcRank;
            FKind = kkNumber;
        }
        if (caseSens)
            FText = tcLocale;
    } else if (ExtraOwner(FField)) {
        FSource = srcExtra;
        FKind = kkText;
        if (FField == fkxArtistImgFolder)
            FText = tcLocaleWOCase; // file-name order, whatever the flags
    } else {
        InvalidCompareField(db, FField);
    }
}

// Fills just the member that Compare reads for this order's kind and leaves the others untouched,
// so keys made by differently configured orders must not be mixed.
void TFieldKeyOrder::MakeKey(TDBFieldID id, TFieldSortKey& key) const
{
    switch (FSource) {
    case srcNumber:
        // Karma gets the same key for each record, which leaves such records equal; NumberOf has
        // no case for it.
        key.Number = FField == fkxKarma ? 0 : NumberOf(FDB, FField, id);
        return;
    case srcDate:
        key.Real = FField == fkxTime ? id->BinData.Time : DateOf(FField, id);
        return;
    case srcRank:
        // An unknown ID gives -1 and so sorts before the first dictionary value, at position 0.
        // Positions shift when values are added or removed, so keys to be compared must come from
        // the same state of the dictionary.
        key.Number = FDB.Dictionary(FListed).IndexOfID(ListedID(id->BinData, FListed));
        return;
    case srcSerial: key.Text = QString::number(id->BinData.DiscSN); return;
    case srcListed: key.Text = FDB.ListedValue(id, FListed); break;
    case srcString: key.Text = id->GetStr(FString); break;
    case srcDerived: key.Text = DerivedTextOf(FDB, FField, id); break;
    case srcExtra: key.Text = FDB.ExtraValue(id, FField); break;
    }
}

// CompareEntries repeats these rules for packed entries; a change to a kind has to be made in
// both, or the two routes would order differently.
int TFieldKeyOrder::Compare(const TFieldSortKey& a, const TFieldSortKey& b) const
{
    switch (FKind) {
    case kkNumber: return Sign(a.Number - b.Number);
    case kkRounded: return RoundedSign(a.Real - b.Real);
    case kkRoundedReversed: return RoundedSign(b.Real - a.Real);
    case kkExact: return (a.Real > b.Real) - (a.Real < b.Real);
    case kkTextReversed: return Sign(b.Text.compare(a.Text));
    case kkText: break;
    }
    return CompareTexts(a.Text, b.Text, FText);
}

// Packs the key into the entry: numbers and dates go whole into Value as raw bits, and texts also
// add bytes to the arena. Raw bits do not sort as unsigned integers (-1 would be the largest), so
// such entries must go through CompareEntries.
void TFieldKeyOrder::MakeSortEntry(TDBFieldID id, TSortEntry& entry, std::vector<uint8_t>& arena) const
{
    entry.ID = id;
    TFieldSortKey key;
    MakeKey(id, key);
    switch (FKind) {
    case kkNumber: entry.Value = uint64_t(key.Number); return;
    case kkRounded: case kkRoundedReversed: case kkExact: entry.Value = std::bit_cast<uint64_t>(key.Real); return;
    // The key is built in normal order; CompareEntries reverses it by swapping its two arguments.
    case kkTextReversed: MakeTextEntry(key.Text, tcOrdinal, entry, arena); return;
    case kkText: MakeTextEntry(key.Text, FText, entry, arena); return;
    }
}

int TFieldKeyOrder::CompareEntries(const TSortEntry& a, const TSortEntry& b) const
{
    switch (FKind) {
    // Casting back to signed restores negative numbers: the dictionary position -1 was stored as
    // 0xFFFFFFFFFFFFFFFF.
    case kkNumber: return Sign(int64_t(a.Value) - int64_t(b.Value));
    case kkRounded: return RoundedSign(std::bit_cast<double>(a.Value) - std::bit_cast<double>(b.Value));
    case kkRoundedReversed: return RoundedSign(std::bit_cast<double>(b.Value) - std::bit_cast<double>(a.Value));
    case kkExact: {
        const double x = std::bit_cast<double>(a.Value), y = std::bit_cast<double>(b.Value);
        return (x > y) - (x < y);
    }
    case kkTextReversed: return CompareTextEntries(b, a);
    case kkText: break;
    }
    return CompareTextEntries(a, b);
}

// Builds both keys anew on each call, which may copy texts. When many records are sorted, keys or
// entries made once per record avoid that repetition.
int TFieldKeyOrder::Compare(TDBFieldID a, TDBFieldID b) const
{
    TFieldSortKey x, y;
    MakeKey(a, x);
    MakeKey(b, y);
    return Compare(x, y);
}

TFieldCompareFunction FieldCompareFunction(const TKXDataBase& db, TFields field, bool useLangLocale,
                                           bool caseSens)
{
    // Copies of the returned function share this one immutable order. An unsupported field throws
    // here, before any records are compared.
    auto order = std::make_shared<const TFieldKeyOrder>(db, field, useLangLocale, caseSens);
    return [order](TDBFieldID a, TDBFieldID b) { return order->Compare(a, b); };
}

// Picks the test in order, and the order matters: fields with special rules are taken out before
// the general groups they also belong to. The returned function keeps a pointer to db and must not
// outlive it.
TFieldEqFunction FieldEqFunction(const TKXDataBase& db, TFields field, bool caseSens)
{
    field = StripFieldFlag(field);
    const TKXDataBase* d = &db;
    if (field == fkxKarma)
        return [](TDBFieldID, TDBFieldID) { return true; };
    if (IsNumberField(field) || field == fkxDiscSN)
        return [d, field](TDBFieldID a, TDBFieldID b) { return NumberOf(*d, field, a) == NumberOf(*d, field, b); };
    if (IsDateField(field) || field == fkxTime || field == fkxFileSize)
        return [d, field](TDBFieldID a, TDBFieldID b) {
            // Dates, times and sizes are equal when their displayed texts are, so differences that
            // the display drops do not count.
            return d->FieldAsString(field, a, false) == d->FieldAsString(field, b, false);
        };
    switch (field) {
    case fkxAbsPath:
        // Paths ignore case whatever caseSens says. This case must precede the IsDerivedText
        // branch, which would honour the flag.
        return EqualByText([d](TDBFieldID id) { return d->AbsPath(id); }, false);
    case fkxDriveName:
        // Not symmetric: an empty first name matches every item.
        return [d, caseSens](TDBFieldID a, TDBFieldID b) {
            QString first = d->DriveName(a), second = d->DriveName(b);
            if (!caseSens) {
                first = UpperCased(first);
                second = UpperCased(second);
            }
            return second.startsWith(first, Qt::CaseSensitive);
        };
    case fkxArtistImgFolder:
        return [d](TDBFieldID a, TDBFieldID b) {
            // Records of one artist share the folder text, so the ID settles them without
            // collating. Handled ahead of ExtraOwner, which would compare by caseSens.
            return a->BinData.ArtistID == b->BinData.ArtistID ||
                   CompareTexts(d->ArtistImgFolder(a), d->ArtistImgFolder(b), tcLocaleWOCase) == 0;
        };
    case fkxCUEShift: case fkxNull:
        InvalidEqField(db, field);
    default: break;
    }
    if (const auto index = StoredString(field))
        return EqualByString(*index, caseSens);
    // Compares the stored text without padding: "7" and "07" differ here, though both are ordered
    // as "000007". It has to come before IsDerivedText, which also accepts the field.
    if (field == fkxTrack)
        return EqualByString(dsTrack, caseSens);
    if (IsDerivedText(field))
        return EqualByText([d, field](TDBFieldID id) { return DerivedTextOf(*d, field, id); }, caseSens);
    bool orderedAlways = false;
    if (const auto kind = ListedKind(field, orderedAlways)) {
        const TKXDictionaryKind k = *kind;
        // Comparing IDs is enough, since a dictionary keeps one entry per distinct string.
        if (caseSens)
            return [k](TDBFieldID a, TDBFieldID b) { return ListedID(a->BinData, k) == ListedID(b->BinData, k); };
        return [d, k](TDBFieldID a, TDBFieldID b) {
            // Different IDs may still match when case is ignored, as "Rock" and "ROCK" have
            // separate entries; equal IDs skip the text work.
            return ListedID(a->BinData, k) == ListedID(b->BinData, k) ||
                   UpperCasedEqual(d->ListedValue(a, k), d->ListedValue(b, k));
        };
    }
    if (const auto owner = ExtraOwner(field)) {
        const TKXDictionaryKind k = *owner;
        return [d, k, field, caseSens](TDBFieldID a, TDBFieldID b) {
            // Extra texts belong to the dictionary entry, so one ID means one text. Different
            // entries can carry equal extra texts, hence the comparison that follows.
            if (ListedID(a->BinData, k) == ListedID(b->BinData, k))
                return true;
            const QString x = d->ExtraValue(a, field), y = d->ExtraValue(b, field);
            return caseSens ? x == y : UpperCasedEqual(x, y);
        };
    }
    InvalidEqField(db, field);
}

// The result refers to this database and must not be used after the database is destroyed; the
// same holds for GetEqFnc.
TFieldCompareFunction TKXDataBase::GetCompareFnc(TFields cmpField, bool useLangLocale, bool caseSens) const
{
    return FieldCompareFunction(*this, cmpField, useLangLocale, caseSens);
}

TFieldEqFunction TKXDataBase::GetEqFnc(TFields cmpField, bool caseSens) const
{
    return FieldEqFunction(*this, cmpField, caseSens);
}
