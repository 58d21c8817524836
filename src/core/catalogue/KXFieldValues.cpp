/*
 * Reads and changes the values of one catalogue item: the numbers and dates of its fixed part, its
 * own strings, texts held in shared dictionaries, and extra data attached to dictionary entries. A
 * constant table indexed by field code tells where a text lives, and both the readers and the
 * setters that take a field code go by it. A recorded change runs through Record, which announces
 * it, stores and notes it under the catalogue's write lock, then broadcasts it; TakeTexts follows
 * the same steps by hand inside a batch so that several strings share one store. The readers take
 * no lock here, so a caller on a worker thread must already hold the read lock. Texts made from
 * paths and dates come back as strings, or as views into the item or into a buffer the caller
 * keeps.
 */
#include "catalogue/KXFieldValues.h"

#include "catalogue/KXDataBase.h"
#include "util/BroxPathUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

// DateText keeps one slot per date field and finds it by subtracting fkxLastChangeListTime from
// the code: 53 - 49 + 1 gives five slots. Renumbering the date fields would make them share slots,
// so the build stops here instead.
static_assert(fkxLastChangeListTime == 49 && fkxHotPoint == 53, "the date fields are codes 49 to 53");

// Where a dictionary field keeps its text: the item holds an ID, and Kind names the dictionary
// that ID belongs to.
struct TListedField
{
    TKXDictionaryKind Kind = dkComposers;
    bool Inherits = false; // a new value starts with a copy of the old value's extra data
};

// Where an extra field keeps its text: in slot Slot of the entry that the item's Owner ID points
// to. Items with the same owner value therefore read the same extra text.
struct TExtraField
{
    TKXDictionaryKind Owner = dkArtists;
    int Slot = TDBArtitsTable::ArtistAlbumsSlot;
};

// The dictionary of each listed field and the owner of each extra field, by field code: every
// read and change of such a field asks it. Other codes read as the composer and the artist's
// albums.
enum class TTextKind : uint8_t { None, ItemString, Listed, Extra };

// One row per field code, spread over four parallel arrays. Kind decides which of the others has
// meaning for a code; Listed and Extra hold usable defaults elsewhere, so Kind has to be asked
// first wherever an unsuitable field must be refused.
struct TFieldPlaces
{
    std::array<TListedField, KXFieldCount> Listed{};
    std::array<TExtraField, KXFieldCount> Extra{};
    // What kind of text a field holds, and for the item's own strings which one.
    std::array<TTextKind, KXFieldCount> Kind{};
    // dsCount marks a code that is not one of the item's own strings, so an index from here is
    // valid only after Kind has said ItemString.
    std::array<TDynString, KXFieldCount> String{};
};

// Built at compile time, so it needs no initialisation order and threads can read it without a
// lock. A new text field needs its Kind set here as well as its place. The file path is left out
// on purpose of the lookup: its Kind stays None, so TakeText refuses it and FieldAsView reads it
// through FieldAsString.
constexpr TFieldPlaces FieldPlaces = [] {
    TFieldPlaces places;
    places.String.fill(dsCount);
    for (auto [field, index] : {std::pair{fkxTitle, dsTitle}, {fkxTrack, dsTrack}, {fkxComment, dsComment},
                                {fkxURL, dsURL}, {fkxLirics, dsLirics}, {fkxTrackList, dsTrackList},
                                {fkxAdditional1, dsAdditional1}, {fkxAdditional2, dsAdditional2},
                                {fkxCopyright, dsCopyright}, {fkxCUESheet, dsCUESheet}}) {
        places.Kind[field] = TTextKind::ItemString;
        places.String[field] = index;
    }
    for (TFields field : {fkxArtist, fkxGenre, fkxFullAlbumName, fkxAlbumArtist, fkxAlbum, fkxLang, fkxDate,
                          fkxTempo, fkxMod, fkxFileChanelMode, fkxEncoder, fkxPublisher, fkxComposer})
        places.Kind[field] = TTextKind::Listed;
    for (TFields field : {fkxGenreTree, fkxGenreComment, fkxAlbumComment, fkxAlbumLabel, fkxAlbumType,
                          fkxArtistComment, fkxArtistLang, fkxArtistImgFolder, fkxArtistSub, fkxArtistSubOld,
                          fkxArtistStartDate, fkxArtistSame, fkxArtistAlbums})
        places.Kind[field] = TTextKind::Extra;
    // Inherits is true for just the three dictionaries that own extra fields further down:
    // artists, genres and full album names. For the other ten there is no extra field that could
    // be carried over to a new value.
    places.Listed[fkxArtist] = {dkArtists, true};
    places.Listed[fkxGenre] = {dkGenres, true};
    places.Listed[fkxFullAlbumName] = {dkFullAlbumNames, true};
    places.Listed[fkxAlbumArtist] = {dkAlbumArtists, false};
    places.Listed[fkxAlbum] = {dkAlbums, false};
    places.Listed[fkxLang] = {dkLangs, false};
    places.Listed[fkxDate] = {dkDates, false};
    places.Listed[fkxTempo] = {dkTempes, false};
    places.Listed[fkxMod] = {dkMods, false};
    places.Listed[fkxFileChanelMode] = {dkFileChanelModes, false};
    places.Listed[fkxEncoder] = {dkEncoders, false};
    places.Listed[fkxPublisher] = {dkPublishers, false};
    places.Listed[fkxComposer] = {dkComposers, false};
    places.Extra[fkxGenreTree] = {dkGenres, TDBGengeTable::GenreTreeSlot};
    places.Extra[fkxGenreComment] = {dkGenres, TDBGengeTable::GenreCommentSlot};
    places.Extra[fkxAlbumComment] = {dkFullAlbumNames, TDBFullAlbumNamesTable::AlbumCommentSlot};
    places.Extra[fkxAlbumLabel] = {dkFullAlbumNames, TDBFullAlbumNamesTable::AlbumLabelSlot};
    places.Extra[fkxAlbumType] = {dkFullAlbumNames, TDBFullAlbumNamesTable::AlbumTypeSlot};
    places.Extra[fkxArtistComment] = {dkArtists, TDBArtitsTable::ArtistCommentSlot};
    places.Extra[fkxArtistLang] = {dkArtists, TDBArtitsTable::ArtistLangSlot};
    places.Extra[fkxArtistImgFolder] = {dkArtists, TDBArtitsTable::ArtistImgFolderSlot};
    places.Extra[fkxArtistSub] = {dkArtists, TDBArtitsTable::ArtistSubSlot};
    places.Extra[fkxArtistSubOld] = {dkArtists, TDBArtitsTable::ArtistSubOldSlot};
    places.Extra[fkxArtistStartDate] = {dkArtists, TDBArtitsTable::ArtistStartDateSlot};
    places.Extra[fkxArtistSame] = {dkArtists, TDBArtitsTable::ArtistSameSlot};
    places.Extra[fkxArtistAlbums] = {dkArtists, TDBArtitsTable::ArtistAlbumsSlot};
    return places;
}();

TListedField ListedFieldOf(TFields field)
{
    // A negative code turns into a huge size_t, so this one test covers both ends of the range and
    // a code outside the table gets the defaults.
    return size_t(field) < FieldPlaces.Listed.size() ? FieldPlaces.Listed[size_t(field)] : TListedField{};
}

TExtraField ExtraFieldOf(TFields field)
{
    return size_t(field) < FieldPlaces.Extra.size() ? FieldPlaces.Extra[size_t(field)] : TExtraField{};
}

TTextKind TextKindOf(TFields field)
{
    // Unlike the two lookups above, a code outside the table is reported as None here, which lets
    // TakeText and TakeTexts raise an error for it.
    return size_t(field) < FieldPlaces.Kind.size() ? FieldPlaces.Kind[size_t(field)] : TTextKind::None;
}

// The item strings whose setter only stores and records: they can share one rewrite.
bool StoredPlainly(TFields field)
{
    return TextKindOf(field) == TTextKind::ItemString && field != fkxAdditional1 && field != fkxAdditional2;
}

QString FirstLine(const QString& text)
{
    // The cut is made at a carriage return, so "one\r\ntwo" gives "one", while a text whose lines
    // are parted by line feeds alone comes back whole.
    const qsizetype cr = text.indexOf(u'\r');
    return cr < 0 ? text : text.left(cr);
}

// The position after the last "\" or ":" of a path: where its file name starts.
qsizetype NameStart(QStringView path)
{
    // Index i is the candidate start and i - 1 the character tested, so the result can be
    // path.size(): "C:\Music\a.mp3" gives 9, "C:\Music\" also gives 9 and so an empty name, and a
    // path without separators gives 0.
    for (qsizetype i = path.size(); i > 0; --i)
        if (path[i - 1] == u'\\' || path[i - 1] == u':')
            return i;
    return 0;
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Holds the catalogue's write lock while a setter stores.
class TStoreGuard
{
public:
    // Taking the lock in the constructor and giving it back in the destructor releases it on early
    // returns and exceptions too, which Record relies on when a store throws or changes are not
    // being noted.
    explicit TStoreGuard(TKXCatalogueLock& lock) : FLock(lock) { FLock.LockWrite(); }
    ~TStoreGuard() { FLock.UnlockWrite(); }
    // A copy would unlock a second time for a single LockWrite.
    TStoreGuard(const TStoreGuard&) = delete;
    TStoreGuard& operator=(const TStoreGuard&) = delete;

private:
    TKXCatalogueLock& FLock;
};


// The part of a date that a format shows: its day, and its time of day in the finest unit the
// format writes (the day alone, minutes, seconds or milliseconds). Values with the same shown
// part give the same text in the same format and language. Found as FormatDateTime rounds a
// value to its millisecond.
struct TShownDate
{
    bool Valid = false; // a date at all; FormatDateTime gives the empty text otherwise
    int64_t Days = 0;
    int64_t Units = 0; // of the time of day

    // The unit itself is not part of the comparison: 875 may stand for minutes or for seconds. Two
    // values may be taken as equal only when they were made with the same format, which DateText
    // checks separately.
    bool operator==(const TShownDate&) const = default;
};

constexpr int64_t MSecsPerDay = 86400000;

// The finest unit of the time of day a date format shows, in milliseconds. Any letter whose
// text may hold seconds or less (the locale's times, c, the empty format) counts as
// milliseconds; an am/pm word needs the hour, which minutes cover.
int64_t ShownUnitOf(QStringView format)
{
    // The unit starts at a whole day and each letter can only make it finer: "dd.mm.yyyy" stays at
    // a day, "dd.mm.yyyy hh:nn" gives 60000 and "hh:nn:ss" gives 1000. Taking too fine a unit
    // merely costs cache hits, while too coarse a unit would make DateText return the text of
    // another time.
    if (format.isEmpty())
        return 1; // c
    int64_t unit = MSecsPerDay;
    QChar quote;
    for (const QChar c : format) {
        // Letters between quotes are literal text and must not refine the unit. A quote is closed
        // by the same character that opened it, so an apostrophe inside double quotes does not end
        // the passage.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'"': case u'\'': quote = c; break;
        case u'z': case u't': case u'c': return 1;
        case u's': unit = std::min<int64_t>(unit, 1000); break;
        case u'h': case u'n': case u'a': case u'p': unit = std::min<int64_t>(unit, 60000); break;
        default: break;
        }
    }
    return unit;
}

// The unit of the last few formats of this thread: records ask the same few formats in turn.
int64_t KeptShownUnitOf(const QString& format)
{
    struct TKept {
        QString Format;
        int64_t Unit = 0;
    };
    thread_local std::array<TKept, 4> kept;
    thread_local size_t next = 0;
    // Unit 0 marks a slot not yet used. ShownUnitOf returns at least 1, so a filled slot cannot be
    // mistaken for an empty one, and an empty format does not match an unused slot.
    for (const TKept& entry : kept)
        if (entry.Unit != 0 && entry.Format == format)
            return entry.Unit;
    // The four slots are replaced in turn, whichever was used last. Being thread_local, they need
    // no lock.
    TKept& entry = kept[next++ % kept.size()];
    entry = {format, ShownUnitOf(format)};
    return entry.Unit;
}

// The range test is written as a negated "inside" so that a NaN, for which both comparisons are
// false, also comes back as not valid before it reaches the conversions to integers.
TShownDate ShownDateOf(double value, const QString& format)
{
    // The years 1 to 9999, as FormatDateTime takes them.
    if (!(value > -693594 && value < 2958466))
        return {};
    // The day is the whole part and the time of day the size of the fraction, also for negative
    // values: -1.25 is day -1 at 21600000 ms, six in the morning.
    double days = std::trunc(value);
    auto msecs = int64_t(std::llround(std::fabs(value - days) * double(MSecsPerDay)));
    // With 2.9999999999 the fraction rounds to 86400000 ms, which is no time of day; it becomes
    // day 3 with 0 ms. Without this step the value would not match an exact 3.0 that shows the
    // same text.
    if (msecs >= MSecsPerDay) { // rounding reached the next midnight
        msecs -= MSecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    // The division drops what the format does not show: 14:35:20 is 52520000 ms, and with a unit
    // of 60000 it becomes 875, the same as 14:35:59. With a unit of a whole day the result is 0,
    // since msecs is below a day here.
    return {true, int64_t(days), msecs / KeptShownUnitOf(format)};
}

} // namespace

bool IsCutToOneLine(TFields field)
{
    // FieldAsString applies the cut after its switch, so a field added here must leave that switch
    // by break with its text in the local variable; a case that returns directly would skip the
    // cut.
    switch (field) {
    case fkxCUESheet: case fkxLirics: case fkxTrackList: case fkxComment: case fkxGenreComment:
    case fkxAlbumComment: case fkxArtistComment: case fkxArtistSub: case fkxArtistSubOld:
    case fkxArtistSame: case fkxArtistAlbums: case fkxAdditional2:
        return true;
    default:
        return false;
    }
}

QString StateToStr(uint8_t state)
{
    static const struct {
        uint8_t Bit;
        const char16_t* Word;
    } words[] = {
        {KXStateVirtual, u"виртуальная запись"}, {KXStateNoTag, u"без тега"},
        {KXStateDiffersFromTag, u"отличается от тега"}, {KXStateMayBeDamaged, u"возможно повреждён"},
        {KXStateHasPicture, u"с изображением"},
    };
    QString text;
    // The words follow the order of the table, not of the bits, and a bit without an entry adds
    // nothing. KXStateNoTag together with KXStateHasPicture gives "Без тега, с изображением".
    for (const auto& word : words) {
        if (!(state & word.Bit))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QString::fromUtf16(word.Word);
    }
    // The table's words are in lower case because any of them may come first; the first letter is
    // raised once the text is joined. With no known bit set the text stays empty and there is no
    // letter to replace.
    if (!text.isEmpty())
        text.replace(0, 1, QLocale().toUpper(text.left(1)));
    return text;
}

QString DriveTypeToStr(uint8_t driveType)
{
    // Code 1 gives an empty text on purpose of the switch, unlike the codes not listed, which
    // share one fixed text.
    switch (driveType) {
    case 0: return QStringLiteral("Неизвестный тип носителя");
    case 1: return QString();
    case 2: return QStringLiteral("Съёмные диски");
    case 3: return QStringLiteral("Локальные диски");
    case 4: return QStringLiteral("Сетевые диски");
    case 5: return QStringLiteral("CD-ROM диски");
    case 6: return QStringLiteral("RAM диски");
    case 10: return QStringLiteral("Сетевое окружение");
    default: return QStringLiteral("Error field value");
    }
}

// --- plumbing ---

TKXDataBase& TKXFieldValues::DB()
{
    // The cast is valid because the object is the TKXFieldValues part of a TKXDataBase. Creating
    // this class by itself, or deriving another class from it, would make every use of DB()
    // undefined.
    return static_cast<TKXDataBase&>(*this);
}

const TKXDataBase& TKXFieldValues::DB() const
{
    return static_cast<const TKXDataBase&>(*this);
}

template <class TStore>
void TKXFieldValues::Record(TDBFieldID id, TFields field, TStore&& store)
{
    // FieldChanging comes before the lock and the store, so whoever it tells can still read the
    // old value. If it throws, nothing has been stored.
    TKXDataBase& db = DB();
    db.FieldChanging(field, id);
    // The store and its change mark under one hold of the lock: a reader sees both or neither.
    {
        TStoreGuard guard(db.WriteLock());
        store();
        // With NullDataChangeFlag set the value is stored all the same, but the change is neither
        // noted nor broadcast. The return leaves through the guard, which unlocks.
        if (db.NullDataChangeFlag)
            return;
        db.NoteChange(field, id);
    }
    // The broadcast waits until this call's own hold of the lock has ended, so listeners are not
    // run inside the store's critical section.
    db.BroadcastChange(id);
}

// --- the fixed part ---

void TKXFieldValues::SetState(TDBFieldID id, uint8_t value)
{
    // This setter does not compare first: storing the value already there still notes and
    // broadcasts a change. The same goes for the other fixed fields whose setter calls Record
    // without a test; access and skip count, hot point, file date and CUE shift return early when
    // nothing changes.
    Record(id, fkxState, [&] { id->SetState(value); });
}

void TKXFieldValues::SetMark(TDBFieldID id, uint8_t value)
{
    Record(id, fkxMark, [&] { id->BinData.Mark = value; });
}

void TKXFieldValues::SetRate(TDBFieldID id, uint8_t value)
{
    TKXDataBase& db = DB();
    // Rating an item also moves its hot point to the present moment. The batch joins the two
    // changes, so listeners hear of them at its end rather than between the two stores.
    db.BeginUpdate();
    try {
        Record(id, fkxRate, [&] { id->BinData.Rate = value; });
        SetHotPoint(id, NowDateTime());
    } catch (...) {
        // The batch has to be closed on the failing path too; a depth left above zero would hold
        // back later broadcasts and send TakeTexts down its batch path.
        db.EndUpdate();
        throw;
    }
    db.EndUpdate();
}

void TKXFieldValues::SetPlayCount(TDBFieldID id, uint16_t value)
{
    Record(id, fkxPlayCount, [&] { id->BinData.PlayCount = value; });
}

void TKXFieldValues::SetPlayListEntryCnt(TDBFieldID id, uint16_t value)
{
    Record(id, fkxPlayListEntryCnt, [&] { id->BinData.PlayListEntryCnt = value; });
}

void TKXFieldValues::SetRotation(TDBFieldID id, uint16_t value)
{
    Record(id, fkxRotation, [&] { id->BinData.Rotation = value; });
}

void TKXFieldValues::SetAccesCount(TDBFieldID id, uint16_t value)
{
    if (id->BinData.AccessCount != value)
        Record(id, fkxAccesCount, [&] { id->BinData.AccessCount = value; });
}

void TKXFieldValues::SetSkipCount(TDBFieldID id, uint16_t value)
{
    if (id->BinData.SkipCount != value)
        Record(id, fkxSkipCount, [&] { id->BinData.SkipCount = value; });
}

void TKXFieldValues::SetDiscSN(TDBFieldID id, uint32_t value)
{
    Record(id, fkxDiscSN, [&] { id->BinData.DiscSN = value; });
}

void TKXFieldValues::SetFileSize(TDBFieldID id, uint32_t value)
{
    Record(id, fkxFileSize, [&] { id->BinData.FileSize = value; });
}

void TKXFieldValues::SetTime(TDBFieldID id, double value)
{
    Record(id, fkxTime, [&] { id->BinData.Time = value; });
}

void TKXFieldValues::SetDuration(TDBFieldID id, double value)
{
    // The quiet counterpart of SetTime: it stores the same field under the lock but announces,
    // notes and broadcasts nothing, so the item does not count as changed.
    TStoreGuard guard(DB().WriteLock());
    id->BinData.Time = value;
}

void TKXFieldValues::SetBitRate(TDBFieldID id, int16_t value)
{
    Record(id, fkxBitRate, [&] { id->BinData.BitRate = value; });
}

void TKXFieldValues::SetSampleRate(TDBFieldID id, uint16_t value)
{
    Record(id, fkxSampleRate, [&] { id->BinData.SampleRate = value; });
}

void TKXFieldValues::SetLastChangeListTime(TDBFieldID id, double value)
{
    Record(id, fkxLastChangeListTime, [&] { id->BinData.LastChangeListTime = value; });
}

void TKXFieldValues::SetLastPlayedTime(TDBFieldID id, double value)
{
    Record(id, fkxLastPlayedTime, [&] { id->BinData.LastPlayedTime = value; });
}

void TKXFieldValues::SetAddedTime(TDBFieldID id, double value)
{
    Record(id, fkxAddedTime, [&] { id->BinData.AddedTime = value; });
}

void TKXFieldValues::SetHotPoint(TDBFieldID id, double value)
{
    if (id->BinData.HotPoint != value)
        Record(id, fkxHotPoint, [&] { id->BinData.HotPoint = value; });
}

void TKXFieldValues::SetFileDate(TDBFieldID id, double value)
{
    if (id->BinData.FileCreationTime != value)
        Record(id, fkxFileDate, [&] { id->BinData.FileCreationTime = value; });
}

namespace {

// A decimal text as the number setters read it: blanks around it allowed, nothing else.
bool ReadInt32(const QString& text, int32_t& value)
{
    bool ok = false;
    // toInt refuses an empty text, trailing letters and numbers beyond 32 bits: " 120 " gives 120,
    // "120.5" fails. The result goes through a local because toInt returns 0 on failure, and value
    // must then keep what it held.
    const int32_t number = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = number;
    return ok;
}

} // namespace

void TKXFieldValues::SetBPM(TDBFieldID id, const QString& value)
{
    // The comparison is between texts, so " 120" differs from a stored 120 and is recorded
    // although the number stays the same. A text that is no number leaves the stored value alone,
    // and the change is recorded as well. SetGain works the same way.
    if (value != BPM(id))
        Record(id, fkxBPM, [&] { ReadInt32(value, id->BinData.BPM); });
}

void TKXFieldValues::SetGain(TDBFieldID id, const QString& value)
{
    if (value != Gain(id))
        Record(id, fkxGain, [&] { ReadInt32(value, id->BinData.Gain); });
}

void TKXFieldValues::SetMarkBit(TDBFieldID id, TFields flag, bool value)
{
    if (MarkBit(id, flag) == value)
        return;
    // The flag codes must follow one another from fkxUserFlag in the order of the bits: a flag
    // three codes further on gets 1 << 3 = 8. The flag must lie 0 to 7 codes past fkxUserFlag, as
    // Mark has eight bits.
    const auto bit = uint8_t(1u << (flag - fkxUserFlag));
    // The change is noted under the flag's own code and not as fkxMark, although both write the
    // same byte. Reading, altering and writing that byte happen under one hold of the lock.
    Record(id, flag, [&] {
        if (value)
            id->BinData.Mark |= bit;
        else
            id->BinData.Mark &= uint8_t(~bit);
    });
}

void TKXFieldValues::SetBrokenLink(TDBFieldID id, bool value)
{
    if (BrokenLink(id) == value)
        return;
    // The flag lives in the state byte, but its change is noted as fkxBrokenLink, so code that
    // watches fkxState alone does not learn of it from here.
    Record(id, fkxBrokenLink, [&] {
        if (value)
            id->SetStateBits(KXStateBrokenLink);
        else
            id->ClearStateBits(KXStateBrokenLink);
    });
}

void TKXFieldValues::SetCUEShift(TDBFieldID id, double value)
{
    if (id->BinData.CUEShift != value)
        Record(id, fkxCUEShift, [&] { id->BinData.CUEShift = value; });
}

// --- strings ---

void TKXFieldValues::StoreString(TDBFieldID id, TFields field, TDynString index, QStringView value)
{
    // There is no comparison at this level; the callers test for equality first. The view has to
    // stay valid until SetStr has run, and FieldChanging is called before that.
    Record(id, field, [&] { id->SetStr(index, value); });
}

void TKXFieldValues::SetAdditional1(TDBFieldID id, const QString& value)
{
    if (id->Str(dsAdditional1) != value)
        StoreString(id, fkxAdditional1, dsAdditional1, value);
}

void TKXFieldValues::SetAdditional2(TDBFieldID id, const QString& value)
{
    if (id->Str(dsAdditional2) != value)
        StoreString(id, fkxAdditional2, dsAdditional2, value);
}

// --- dictionary values ---

QString TKXFieldValues::Listed(TDBFieldID id, TFields field) const
{
    const TKXDictionaryKind kind = ListedFieldOf(field).Kind;
    return DB().Dictionary(kind).ValueOf(ListedID(id->BinData, kind));
}

void TKXFieldValues::SetListed(TDBFieldID id, TFields field, QStringView value, const QString* shared)
{
    const TListedField listedField = ListedFieldOf(field);
    TKXDataBase& db = DB();
    TDBListedFieldStringList& dictionary = db.Dictionary(listedField.Kind);
    // Compared where it stands: no copy of the current text (an unknown ID reads as empty).
    const PFastStringListItem current = dictionary.GetItem(ListedID(id->BinData, listedField.Kind));
    // An item with an unknown ID reads as empty, so setting an empty text on it ends here and adds
    // no dictionary entry.
    if ((current ? QStringView(current->Value) : QStringView()) == value)
        return;
    // The entry found stays the item's until the store: only this thread changes the
    // dictionary, and the store's lock only keeps readers out.
    Record(id, field, [&] {
        // A reference, so the assignment below writes the ID into the item itself. It is set in
        // the same locked step as the dictionary's change, so that a reader under the lock does
        // not meet an ID whose entry has just gone.
        int32_t& listed = ListedID(id->BinData, listedField.Kind);
        if (listedField.Inherits) {
            // The new entry copies the old one's extra data before the old one may vanish.
            const int32_t added = dictionary.AddText(value, shared, current);
            dictionary.DecEntry(current);
            listed = added;
        } else {
            // Releasing first lets the old entry go before the new one is added. The value must
            // therefore not be a view into the old entry's text, which may no longer exist when
            // AddText reads it.
            dictionary.DecEntry(current);
            listed = dictionary.AddText(value, shared, nullptr);
        }
    });
}

// These pairs do no more than name the field: the table supplies the dictionary, and SetListed
// returns without a change when the text is already the item's.
QString TKXFieldValues::Artist(TDBFieldID id) const { return Listed(id, fkxArtist); }
void TKXFieldValues::SetArtist(TDBFieldID id, const QString& value) { SetListed(id, fkxArtist, value); }
QString TKXFieldValues::Genre(TDBFieldID id) const { return Listed(id, fkxGenre); }
void TKXFieldValues::SetGenre(TDBFieldID id, const QString& value) { SetListed(id, fkxGenre, value); }
QString TKXFieldValues::FullAlbumName(TDBFieldID id) const { return Listed(id, fkxFullAlbumName); }
void TKXFieldValues::SetFullAlbumName(TDBFieldID id, const QString& value) { SetListed(id, fkxFullAlbumName, value); }
QString TKXFieldValues::AlbumArtist(TDBFieldID id) const { return Listed(id, fkxAlbumArtist); }
void TKXFieldValues::SetAlbumArtist(TDBFieldID id, const QString& value) { SetListed(id, fkxAlbumArtist, value); }
QString TKXFieldValues::Album(TDBFieldID id) const { return Listed(id, fkxAlbum); }
void TKXFieldValues::SetAlbum(TDBFieldID id, const QString& value) { SetListed(id, fkxAlbum, value); }
QString TKXFieldValues::Lang(TDBFieldID id) const { return Listed(id, fkxLang); }
void TKXFieldValues::SetLang(TDBFieldID id, const QString& value) { SetListed(id, fkxLang, value); }
QString TKXFieldValues::Date(TDBFieldID id) const { return Listed(id, fkxDate); }
void TKXFieldValues::SetDate(TDBFieldID id, const QString& value) { SetListed(id, fkxDate, value); }
QString TKXFieldValues::Tempo(TDBFieldID id) const { return Listed(id, fkxTempo); }
void TKXFieldValues::SetTempo(TDBFieldID id, const QString& value) { SetListed(id, fkxTempo, value); }
QString TKXFieldValues::TrackMod(TDBFieldID id) const { return Listed(id, fkxMod); }
void TKXFieldValues::SetTrackMod(TDBFieldID id, const QString& value) { SetListed(id, fkxMod, value); }
QString TKXFieldValues::ChanelMode(TDBFieldID id) const { return Listed(id, fkxFileChanelMode); }
void TKXFieldValues::SetChanelMode(TDBFieldID id, const QString& value) { SetListed(id, fkxFileChanelMode, value); }
QString TKXFieldValues::Encoder(TDBFieldID id) const { return Listed(id, fkxEncoder); }
void TKXFieldValues::SetEncoder(TDBFieldID id, const QString& value) { SetListed(id, fkxEncoder, value); }
QString TKXFieldValues::Publisher(TDBFieldID id) const { return Listed(id, fkxPublisher); }
void TKXFieldValues::SetPublisher(TDBFieldID id, const QString& value) { SetListed(id, fkxPublisher, value); }
QString TKXFieldValues::Composer(TDBFieldID id) const { return Listed(id, fkxComposer); }
void TKXFieldValues::SetComposer(TDBFieldID id, const QString& value) { SetListed(id, fkxComposer, value); }

// --- extra data ---

QString TKXFieldValues::ExtraValue(TDBFieldID id, TFields field) const
{
    const TExtraField extra = ExtraFieldOf(field);
    // The item's owner ID leads to the entry and the slot to the text within it, so this takes two
    // steps from the item: for fkxArtistComment, first the artist's ID, then that artist's comment
    // slot.
    return DB().Dictionary(extra.Owner).ExtraString(ListedID(id->BinData, extra.Owner), extra.Slot);
}

void TKXFieldValues::SetExtraValue(TDBFieldID id, TFields field, const QString& value)
{
    const TExtraField extra = ExtraFieldOf(field);
    TKXDataBase& db = DB();
    // The text belongs to the dictionary entry, so other items with the same owner value read the
    // new text too, while the change is recorded here for the given item alone. Equality is not
    // tested here; TakeText does that before calling.
    Record(id, field, [&] {
        // An item without an owner value has nowhere to keep the text (an unknown ID stores
        // nothing); the change is recorded all the same.
        db.Dictionary(extra.Owner).SetExtraString(ListedID(id->BinData, extra.Owner), extra.Slot, value);
    });
}

// --- taking texts back ---

void TKXFieldValues::TakeText(TDBFieldID id, const TKXTakenText& text)
{
    switch (TextKindOf(text.Field)) {
    case TTextKind::ItemString: {
        const TDynString index = FieldPlaces.String[size_t(text.Field)];
        // The comparison is made on views, so the common case of an unchanged text costs no
        // allocation. The texts are turned into a QString later, just for the setters that require
        // one.
        if (text.Text == id->Str(index))
            return;
        if (text.Field == fkxAdditional1)
            SetAdditional1(id, text.Text.toString());
        else if (text.Field == fkxAdditional2)
            SetAdditional2(id, text.Text.toString());
        else
            StoreString(id, text.Field, index, text.Text);
        return;
    }
    case TTextKind::Listed:
        // No test is needed in this branch because SetListed compares for itself.
        SetListed(id, text.Field, text.Text, nullptr);
        return;
    case TTextKind::Extra:
        if (text.Text != ExtraValue(id, text.Field))
            SetExtraValue(id, text.Field, text.Text.toString());
        return;
    case TTextKind::None:
        break;
    }
    throw EKXError(QStringLiteral("Недопустимый идентификатор поля базы данных %1").arg(DB().FieldName(text.Field)));
}

void TKXFieldValues::TakeTexts(TDBFieldID id, std::span<const TKXTakenText> texts)
{
    TKXDataBase& db = DB();
    // The whole list is checked before the first store, so an unknown field code raises the error
    // while the item is still untouched.
    for (const TKXTakenText& text : texts)
        if (TextKindOf(text.Field) == TTextKind::None)
            throw EKXError(QStringLiteral("Недопустимый идентификатор поля базы данных %1").arg(db.FieldName(text.Field)));
    if (db.UpdateDepth() == 0) {
        // Outside a batch every change is told at once, between the stores.
        for (const TKXTakenText& text : texts)
            TakeText(id, text);
        return;
    }
    // Inside a batch nothing is told before its end: the item strings' changes are recorded
    // in their turn and stored together, under the same hold of the lock as their records.
    QStringView pending[dsCount];
    unsigned changed = 0;
    // Held until the end, because changes are noted in the loop before their texts reach the item;
    // a reader let in between would see the note with the old text. TakeText below locks again
    // through Record, so the write lock must allow its holder to enter it more than once.
    TStoreGuard guard(db.WriteLock());
    const auto storePending = [&] { id->SetStrs(pending, changed); };
    for (const TKXTakenText& text : texts) {
        if (!StoredPlainly(text.Field)) {
            try {
                TakeText(id, text);
            } catch (...) {
                storePending(); // what was recorded before the failure is stored as well
                throw;
            }
            continue;
        }
        const TDynString index = FieldPlaces.String[size_t(text.Field)];
        const unsigned bit = 1u << index;
        // A field may occur twice in the list, so the comparison uses the text waiting to be
        // stored if there is one. With title "A" and the texts "B" then "A", the second is
        // compared with "B", differs and replaces it; comparing with the item would have left "B"
        // to be stored.
        if (text.Text == ((changed & bit) ? pending[index] : id->Str(index)))
            continue;
        db.FieldChanging(text.Field, id);
        pending[index] = text.Text;
        changed |= bit;
        // The same rule as in Record: the flag suppresses the note but not the store. Broadcasting
        // is left to the end of the batch.
        if (!db.NullDataChangeFlag)
            db.NoteChange(text.Field, id);
    }
    storePending();
}

// --- derived values ---

TKXFieldValues::TPathTexts TKXFieldValues::PathTexts(TDBFieldID id) const
{
    // One walk back from the end finds the extension's dot and the name's start.
    const QStringView path = id->Str(dsFilePath);
    // For "D:\Rock\Live\01.intro.flac" the walk yields the type "flac", the folder "Live" and the
    // name "01.intro". Stopping at the first separator from the end keeps a dot in a folder's name
    // from being taken for an extension.
    qsizetype nameStart = 0, dot = -1;
    for (qsizetype i = path.size(); i > 0; --i) {
        const char16_t c = path[i - 1].unicode();
        if (c == u'\\' || c == u':') {
            nameStart = i;
            break;
        }
        // Just the first dot met from the end is kept, so "a.b.mp3" splits before "mp3". A name
        // that begins with its sole dot is all extension and has an empty file name.
        if (c == u'.' && dot < 0)
            dot = i - 1;
    }
    const QStringView extension = dot < 0 ? QStringView() : path.sliced(dot);
    QStringView folder = path.first(nameStart);
    // One trailing backslash is dropped so that NameStart finds the last folder instead of the
    // empty text behind it. For a file in the root, "C:\" becomes "C:" and the folder comes out
    // empty.
    if (folder.endsWith(u'\\'))
        folder.chop(1);
    // A text in dsFileNameBuf takes the place of the name cut from the path; the type and the
    // folder still come from the path. The three results are views into the item's strings and
    // hold only as long as those are not changed.
    const QStringView pending = id->Str(dsFileNameBuf);
    return {extension.size() < 2 ? extension : extension.sliced(1), folder.sliced(NameStart(folder)),
            !pending.isEmpty() ? pending : path.sliced(nameStart).chopped(extension.size())};
}

QString TKXFieldValues::FileType(TDBFieldID id) const
{
    return PathTexts(id).FileType.toString();
}

QString TKXFieldValues::Folder(TDBFieldID id) const
{
    return PathTexts(id).Folder.toString();
}

QString TKXFieldValues::FileName(TDBFieldID id) const
{
    return PathTexts(id).FileName.toString();
}

namespace {

// A text made into a buffer that keeps its room.
QStringView Into(QString& buffer, QStringView text)
{
    // resize(0) empties the text but keeps the allocation, so a caller that passes the same buffer
    // for many items soon stops allocating. The text must not be a view into that same buffer.
    buffer.resize(0);
    buffer.append(text);
    return buffer;
}

} // namespace

QString TKXFieldValues::DriveName(TDBFieldID id) const
{
    // Nearly every item lies on a drive letter: its root is that letter, told without a copy
    // of the whole path (every record of a read asks it).
    const QStringView path = id->Str(dsFilePath);
    if (path.size() >= 2 && path[1] == u':') {
        // Built once on first use, which C++ guarantees to be done by a single thread. Returning
        // one of these strings shares its data instead of allocating.
        static const std::array<QString, 26> letters = [] {
            std::array<QString, 26> made;
            for (size_t i = 0; i < made.size(); ++i)
                made[i] = QString(QChar(char16_t(u'A' + i)));
            return made;
        }();
        const char16_t letter = path[0].unicode();
        // A lower-case or other character before the colon is returned as it stands, not raised to
        // upper case, so the result equals that of DriveNameView.
        return letter >= u'A' && letter <= u'Z' ? letters[size_t(letter - u'A')] : path.first(1).toString();
    }
    return PathRoot(id->GetStr(dsFilePath));
}

QStringView TKXFieldValues::DriveNameView(TDBFieldID id, QString& buffer) const
{
    const QStringView path = id->Str(dsFilePath);
    // This view points into the item and leaves buffer as it was; in the other case it points into
    // buffer. A caller has to keep both unchanged while using the result.
    if (path.size() >= 2 && path[1] == u':')
        return path.first(1);
    return Into(buffer, PathRoot(path.toString()));
}

QString TKXFieldValues::AbsPath(TDBFieldID id) const
{
    const QString path = id->GetStr(dsFilePath);
    // Serial number 0 means the path is used as stored. For any other, the drive list is asked
    // where that disc is now, and the stored path serves as the fallback when the disc is not
    // listed.
    if (id->BinData.DiscSN == 0)
        return path;
    const std::optional<TDriveListItem> drive = DB().DriveList().ItemOfSN(id->BinData.DiscSN);
    return drive ? ReplacePathRoot(path, drive->DriveChar) : path;
}

QStringView TKXFieldValues::AbsPathView(TDBFieldID id, QString& buffer) const
{
    if (id->BinData.DiscSN == 0)
        return id->Str(dsFilePath);
    // A disc's item: rare, and the drive list is asked as AbsPath asks it.
    return Into(buffer, AbsPath(id));
}

void TKXFieldValues::AbsPathInto(TDBFieldID id, QString& path) const
{
    // Into copies the path into the room the caller's string already has, whereas a disc's item
    // replaces the string as a whole.
    if (id->BinData.DiscSN == 0)
        Into(path, id->Str(dsFilePath));
    else
        path = AbsPath(id);
}

bool TKXFieldValues::Avaliable(TDBFieldID id) const
{
    // An item without a disc serial counts as available without a look at its file; for a disc's
    // item, the disc being in the drive list is what decides.
    return id->BinData.DiscSN == 0 || DB().DriveList().IndexOfSN(id->BinData.DiscSN) >= 0;
}

bool TKXFieldValues::ItemVisible(TDBFieldID id) const
{
    const TKXDataBase& db = DB();
    // Each mark is weighed against its own setting, so an item that carries both is visible only
    // when both settings are on.
    return !(Hiden(id) && !db.ShowHiden()) && !(NL(id) && !db.ShowCensured());
}

void TKXFieldValues::SetIsChanged(TDBFieldID id, bool value)
{
    // Neither direction goes through Record. Setting is left to the catalogue, which handles the
    // mark as part of a batch, while clearing just removes the bit from the item.
    if (value)
        DB().MarkChangedInBatch(id);
    else
        id->ClearCustMark(CustMarkChanged);
}

// --- texts ---

QString TKXFieldValues::DateText(double value, const QString& format, TFields field) const
{
    // A zero stands for no date and shows as nothing, rather than as day zero.
    if (value == 0)
        return QString();
    // Records of many items are filled one after another, and neighbours mostly share what
    // their dates show (the day a folder was copied, the minute it was last read): the last
    // texts of this thread are kept by the shown part of their value.
    struct TDateTextEntry {
        TShownDate Shown;
        QString Format;
        QLocale Locale;
        QString Text;
        bool Used = false;
    };
    thread_local std::array<TDateTextEntry, 16> recent;
    thread_local size_t nextEntry = 0;
    const TShownDate shown = ShownDateOf(value, format);
    // An invalid value has no shown part to be kept by: two such values would compare equal, so it
    // bypasses the cache.
    if (!shown.Valid)
        return FormatDateTime(format, value);
    // Taken afresh on each call and compared with the entry, so after a change of the default
    // locale the old texts no longer match.
    const QLocale locale;
    const auto holds = [&](const TDateTextEntry& entry) {
        return entry.Used && entry.Shown == shown && entry.Format == format && entry.Locale == locale;
    };
    // A record asks each of its dates in turn, and the neighbours' dates mostly read the same:
    // the entry that served the same date field last time is looked at first.
    thread_local std::array<size_t, fkxHotPoint - fkxLastChangeListTime + 1> lastHits{};
    // The remainder keeps the index inside the array for a code that is not a date field. The slot
    // is just a hint: its entry may since have been overwritten for another field, which is why
    // holds checks it in full.
    size_t& lastHit = lastHits[size_t(field - fkxLastChangeListTime) % lastHits.size()];
    if (holds(recent[lastHit]))
        return recent[lastHit].Text;
    for (size_t i = 0; i < recent.size(); ++i)
        if (holds(recent[i])) {
            lastHit = i;
            return recent[i].Text;
        }
    // The oldest entry is replaced, and the field's hint moves to the new one. Callers receive a
    // QString of their own, so replacing an entry does not disturb texts returned earlier.
    lastHit = nextEntry++ % recent.size();
    TDateTextEntry& entry = recent[lastHit];
    // The same locale object is passed to the formatting and kept in the entry, so the text and
    // its key cannot disagree.
    entry = {shown, format, locale, FormatDateTime(format, value, locale), true};
    return entry.Text;
}

QString TKXFieldValues::TimeStr(TDBFieldID id) const { return SecondsToStr(id->BinData.Time); }
QString TKXFieldValues::FileSizeStr(TDBFieldID id) const { return SizeToStr(id->BinData.FileSize); }

QStringView TKXFieldValues::TimeStrView(TDBFieldID id, QString& buffer) const
{
    // Gives the text of TimeStr without a new string for each item; the view is valid until the
    // buffer changes. FileSizeStrView follows the same pattern.
    buffer.resize(0);
    AppendSecondsText(buffer, id->BinData.Time);
    return buffer;
}

QStringView TKXFieldValues::FileSizeStrView(TDBFieldID id, QString& buffer) const
{
    buffer.resize(0);
    AppendSizeText(buffer, id->BinData.FileSize);
    return buffer;
}

QString TKXFieldValues::LastChangeListTimeStr(TDBFieldID id) const
{
    return DateText(id->BinData.LastChangeListTime, DB().FFormatLastChangeListTimeStr, fkxLastChangeListTime);
}

QString TKXFieldValues::LastPlayedTimeStr(TDBFieldID id) const
{
    return DateText(id->BinData.LastPlayedTime, DB().FFormatLastPlayedTimeStr, fkxLastPlayedTime);
}

QString TKXFieldValues::AddedTimeStr(TDBFieldID id) const
{
    return DateText(id->BinData.AddedTime, DB().FFormatAddedTimeStr, fkxAddedTime);
}

QString TKXFieldValues::HotPointStr(TDBFieldID id) const
{
    return DateText(id->BinData.HotPoint, DB().FFormatHotPoint, fkxHotPoint);
}

QString TKXFieldValues::FileDateStr(TDBFieldID id) const
{
    // The file date is shown in the format of the added time, so a change to that format alters
    // both texts.
    return DateText(id->BinData.FileCreationTime, DB().FFormatAddedTimeStr, fkxFileDate);
}

// --- any field by its code ---

QString TKXFieldValues::FieldAsString(TFields field, TDBFieldID id, bool singleLine) const
{
    const TDBFieldBinData& bin = id->BinData;
    QString text;
    // There are two ways out of this switch: a return gives the text as it is, while a break
    // passes it to the one-line cut at the end. The genre tree and album label also leave by
    // break, but IsCutToOneLine does not name them, so they stay whole.
    switch (field) {
    case fkxExist: return Flag(bin.Exist);
    case fkxCustMark: return QString::number(id->CustMark());
    case fkxMark: return QString::number(bin.Mark);
    case fkxState: return StateStr(id);
    case fkxRate: return RateToStars(bin.Rate);
    case fkxPlayCount: return QString::number(bin.PlayCount);
    case fkxPlayListEntryCnt: return QString::number(bin.PlayListEntryCnt);
    case fkxRotation: return QString::number(bin.Rotation);
    case fkxSampleRate: return QString::number(bin.SampleRate);
    case fkxAccesCount: return QString::number(bin.AccessCount);
    case fkxSkipCount: return QString::number(bin.SkipCount);
    case fkxAbsIndex: return QString::number(DB().AbsIndex(id));
    case fkxDiscSN: return QString::number(bin.DiscSN);
    case fkxBitRate: return QString::number(bin.BitRate);
    case fkxBPM: return QString::number(bin.BPM);
    case fkxGain: return QString::number(bin.Gain);
    case fkxTitle: return Title(id);
    case fkxComment: text = Comment(id); break;
    case fkxTrack: return Track(id);
    case fkxURL: return Url(id);
    case fkxLirics: text = Lirics(id); break;
    case fkxTrackList: text = TrackList(id); break;
    case fkxCopyright: return Copyright(id);
    case fkxCUESheet: text = CUESheet(id); break;
    case fkxFilePath: return FilePath(id);
    case fkxAdditional1: return Additional1(id);
    case fkxAdditional2: text = Additional2(id); break;
    case fkxArtist: case fkxAlbumArtist: case fkxAlbum: case fkxGenre: case fkxLang: case fkxDate:
    case fkxTempo: case fkxMod: case fkxFullAlbumName: case fkxFileChanelMode: case fkxEncoder:
    case fkxPublisher: case fkxComposer:
        return Listed(id, field);
    case fkxGenreTree: case fkxGenreComment: case fkxAlbumComment: case fkxAlbumLabel:
    case fkxAlbumType: case fkxArtistComment: case fkxArtistLang: case fkxArtistImgFolder:
    case fkxArtistSub: case fkxArtistSubOld: case fkxArtistStartDate: case fkxArtistSame:
    case fkxArtistAlbums:
        text = ExtraValue(id, field);
        break;
    case fkxLastChangeListTime: return LastChangeListTimeStr(id);
    case fkxLastPlayedTime: return LastPlayedTimeStr(id);
    case fkxAddedTime: return AddedTimeStr(id);
    case fkxHotPoint: return HotPointStr(id);
    case fkxFileDate: return FileDateStr(id);
    case fkxFileSize: return FileSizeStr(id);
    case fkxTime: return TimeStr(id);
    case fkxFileType: return FileType(id);
    case fkxAbsPath: return AbsPath(id);
    case fkxDriveName: return DriveName(id);
    case fkxFolder: return Folder(id);
    case fkxFileName: return FileName(id);
    case fkxDriveType: return DriveTypeStr(id);
    case fkxUserFlag: case fkxHiden: case fkxNL: case fkxFlag4: case fkxFlag5: case fkxFlag6:
    case fkxFlag7: case fkxFlag8:
        return Flag(MarkBit(id, field));
    case fkxBrokenLink: return Flag(BrokenLink(id));
    case fkxKarma: return QStringLiteral("0");
    case fkxCUEShift: return FloatToStr(bin.CUEShift);
    default:
        throw EKXError(QStringLiteral("Недопустимый идентификатор поля базы данных %1").arg(DB().FieldName(field)));
    }
    return singleLine && IsCutToOneLine(field) ? FirstLine(text) : text;
}

QStringView TKXFieldValues::FieldAsView(TFields field, TDBFieldID id, QString& scratch) const
{
    switch (TextKindOf(field)) {
    // Neither this case nor the next touches scratch: the view stands on the item's or the
    // dictionary entry's own text and lasts only while that is unchanged.
    case TTextKind::ItemString: return id->Str(FieldPlaces.String[size_t(field)]);
    case TTextKind::Listed: {
        // The entry's own text: a copy would count a reference on a text that every thread of
        // a parallel sort or filter shares.
        const TKXDictionaryKind kind = ListedFieldOf(field).Kind;
        const PFastStringListItem entry = DB().Dictionary(kind).GetItem(ListedID(id->BinData, kind));
        return entry ? QStringView(entry->Value) : QStringView();
    }
    default:
        // Numbers, dates, derived values and extra data are made into scratch first, with line
        // breaks kept. An unknown field raises the error of FieldAsString.
        scratch = FieldAsString(field, id, false);
        return scratch;
    }
}

QString TKXFieldValues::FieldAsString(QChar fmtChar, TDBFieldID id, bool singleLine) const
{
    return FieldAsString(TemplateCharToField(fmtChar), id, singleLine);
}

int32_t TKXFieldValues::IntValue(TFields field, TDBFieldID id) const
{
    const TDBFieldBinData& bin = id->BinData;
    // BPM, gain and the CUE shift are not accepted here although they hold numbers; asking for
    // them raises the error below.
    switch (field) {
    case fkxRate: return bin.Rate;
    case fkxPlayCount: return bin.PlayCount;
    case fkxPlayListEntryCnt: return bin.PlayListEntryCnt;
    case fkxRotation: return bin.Rotation;
    case fkxSampleRate: return bin.SampleRate;
    case fkxAccesCount: return bin.AccessCount;
    case fkxSkipCount: return bin.SkipCount;
    case fkxAbsIndex: return DB().AbsIndex(id);
    case fkxDiscSN: return int32_t(bin.DiscSN);
    case fkxFileSize: return int32_t(bin.FileSize);
    case fkxBitRate: return bin.BitRate;
    case fkxTime: return int32_t(std::nearbyint(bin.Time)); // halves to even
    default:
        throw EKXError(QStringLiteral("TKXDataBase.IntValue: Заданное поле не является числовым."));
    }
}

int32_t TKXFieldValues::RatedIntValue(TFields field, TDBFieldID id) const
{
    // File sizes are given in whole kilobytes. The shift is done while the size is still unsigned,
    // so 3221225472 bytes give 3145728 and the largest 32-bit size gives 4194303, both well within
    // int32_t.
    if (field == fkxFileSize)
        return int32_t(id->BinData.FileSize >> 10);
    return IntValue(field, id);
}

double TKXFieldValues::DadaTimeValue(TFields field, TDBFieldID id) const
{
    const TDBFieldBinData& bin = id->BinData;
    // The flag is taken off the code first, so a field code that carries it is accepted here,
    // while IntValue compares the code as given. The raw value is returned, and 0 is what DateText
    // shows as an empty text.
    switch (StripFieldFlag(field)) {
    case fkxLastChangeListTime: return bin.LastChangeListTime;
    case fkxLastPlayedTime: return bin.LastPlayedTime;
    case fkxAddedTime: return bin.AddedTime;
    case fkxFileDate: return bin.FileCreationTime;
    case fkxHotPoint: return bin.HotPoint;
    default:
        throw EKXError(QStringLiteral("TKXDataBase.DadaTimeValue: Заданное поле не является TDateTime."));
    }
}
