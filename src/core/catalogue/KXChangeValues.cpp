// Changing items by field code and text: the in-place editors, paste, find and replace, the
// tag tools and the add run hand the catalogue a field, items and a text, and the text is
// parsed once for the field and handed to the field's setter. Also the pending new file
// names and the change of an item's path, which keeps its ID.
#include "catalogue/KXDataBase.h"

#include "platform/DriveTable.h"
#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"

#include <QFileInfo>
#include <QLocale>

#include <functional>
#include <optional>

namespace {

using TSetter = std::function<void(TKXDataBase&, TDBFieldID)>;

// Tells which entry point asked: ChangeFieldValue passes cfSingle, ChangeFieldValueInList passes
// cfList. The access and skip counts, an empty rating and the karma field are answered differently
// for the two.
enum TChangeForm : uint8_t { cfSingle, cfList };

// Holds the write lock for one scope, so a throw while a record is being written still releases
// it. It cannot be copied, as a copy would unlock a second time.
class TWriteLocked
{
public:
    explicit TWriteLocked(TKXCatalogueLock& lock) : FLock(lock) { FLock.LockWrite(); }
    ~TWriteLocked() { FLock.UnlockWrite(); }
    TWriteLocked(const TWriteLocked&) = delete;
    TWriteLocked& operator=(const TWriteLocked&) = delete;

private:
    TKXCatalogueLock& FLock;
};

// Reads a signed decimal number and keeps its low 16 bits, so large or negative input wraps
// instead of being rejected: "70000" gives 4464 and "-1" gives 65535. Text that is no number, or
// one outside the int range, gives nullopt.
std::optional<uint16_t> LowWord(const QString& text)
{
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return uint16_t(uint32_t(value) & 0xFFFF);
}

// A date and time in the locale's short forms, or a date alone.
std::optional<double> ReadDateTime(const QString& text)
{
    const QLocale locale;
    const QString s = text.trimmed();
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    // The first format that fits the whole text wins. The two fixed patterns accept 24-hour times
    // in locales whose own time format looks different.
    for (const QString& format : {date + u' ' + locale.timeFormat(QLocale::LongFormat),
                                  date + u' ' + locale.timeFormat(QLocale::ShortFormat),
                                  date + QStringLiteral(" H:mm:ss"), date + QStringLiteral(" H:mm")}) {
        const QDateTime value = locale.toDateTime(s, format);
        if (value.isValid())
            return DateTimeFromQt(value);
    }
    // Reached only when no date-and-time format fitted; a date alone is taken as midnight of that
    // day.
    const QDate day = locale.toDate(s, date);
    if (day.isValid())
        return DateTimeFromQt(QDateTime(day, QTime(0, 0)));
    return std::nullopt;
}

using TStringSetter = void (TKXFieldValues::*)(TDBFieldID, const QString&);

// Maps a field to the member function that stores its text unchanged. Here and in the three tables
// below, nullopt means only that the field is not of this kind, and ParseChange goes on to the
// next table.
std::optional<TStringSetter> TextSetter(TFields field)
{
    switch (field) {
    case fkxArtist: return &TKXFieldValues::SetArtist;
    case fkxAlbumArtist: return &TKXFieldValues::SetAlbumArtist;
    case fkxAlbum: return &TKXFieldValues::SetAlbum;
    case fkxFullAlbumName: return &TKXFieldValues::SetFullAlbumName;
    case fkxCopyright: return &TKXFieldValues::SetCopyright;
    case fkxCUESheet: return &TKXFieldValues::SetCUESheet;
    case fkxTrack: return &TKXFieldValues::SetTrack;
    case fkxTitle: return &TKXFieldValues::SetTitle;
    case fkxURL: return &TKXFieldValues::SetUrl;
    case fkxLirics: return &TKXFieldValues::SetLirics;
    case fkxGenre: return &TKXFieldValues::SetGenre;
    case fkxLang: return &TKXFieldValues::SetLang;
    case fkxDate: return &TKXFieldValues::SetDate;
    case fkxComment: return &TKXFieldValues::SetComment;
    case fkxTempo: return &TKXFieldValues::SetTempo;
    case fkxMod: return &TKXFieldValues::SetTrackMod;
    case fkxFileChanelMode: return &TKXFieldValues::SetChanelMode;
    case fkxEncoder: return &TKXFieldValues::SetEncoder;
    case fkxAdditional1: return &TKXFieldValues::SetAdditional1;
    case fkxAdditional2: return &TKXFieldValues::SetAdditional2;
    case fkxPublisher: return &TKXFieldValues::SetPublisher;
    case fkxComposer: return &TKXFieldValues::SetComposer;
    case fkxBPM: return &TKXFieldValues::SetBPM;
    case fkxGain: return &TKXFieldValues::SetGain;
    default: return std::nullopt;
    }
}

using TFlagSetter = void (TKXFieldValues::*)(TDBFieldID, bool);

// Fields stored as a bool; ParseChange decides which text counts as on.
std::optional<TFlagSetter> FlagSetter(TFields field)
{
    switch (field) {
    case fkxUserFlag: return &TKXFieldValues::SetUserFlag;
    case fkxHiden: return &TKXFieldValues::SetHiden;
    case fkxNL: return &TKXFieldValues::SetNL;
    case fkxFlag4: return &TKXFieldValues::SetFlag4;
    case fkxFlag5: return &TKXFieldValues::SetFlag5;
    case fkxFlag6: return &TKXFieldValues::SetFlag6;
    case fkxFlag7: return &TKXFieldValues::SetFlag7;
    case fkxFlag8: return &TKXFieldValues::SetFlag8;
    case fkxBrokenLink: return &TKXFieldValues::SetBrokenLink;
    default: return std::nullopt;
    }
}

using TWordSetter = void (TKXFieldValues::*)(TDBFieldID, uint16_t);

// Fields stored as a 16-bit number. In the single form the access and skip counts get nullopt
// here, match nothing further down in ParseChange, and so make ChangeFieldValue return false.
std::optional<TWordSetter> WordSetter(TFields field, TChangeForm form)
{
    switch (field) {
    case fkxPlayCount: return &TKXFieldValues::SetPlayCount;
    case fkxPlayListEntryCnt: return &TKXFieldValues::SetPlayListEntryCnt;
    case fkxRotation: return &TKXFieldValues::SetRotation;
    // Only the list form takes the access and skip counts.
    case fkxAccesCount:
        if (form == cfList)
            return &TKXFieldValues::SetAccesCount;
        return std::nullopt;
    case fkxSkipCount:
        if (form == cfList)
            return &TKXFieldValues::SetSkipCount;
        return std::nullopt;
    default: return std::nullopt;
    }
}

using TDateSetter = void (TKXFieldValues::*)(TDBFieldID, double);

// Fields stored as a double made from a date; their text goes through ReadDateTime, so an
// unreadable or empty date rejects the change.
std::optional<TDateSetter> DateSetter(TFields field)
{
    switch (field) {
    case fkxLastChangeListTime: return &TKXFieldValues::SetLastChangeListTime;
    case fkxLastPlayedTime: return &TKXFieldValues::SetLastPlayedTime;
    case fkxAddedTime: return &TKXFieldValues::SetAddedTime;
    case fkxHotPoint: return &TKXFieldValues::SetHotPoint;
    default: return std::nullopt;
    }
}

// Tests a range of the enum, so it depends on the order in which TFields declares its values: a
// field inserted between the two ends would be sent to SetExtraValue. The full album name is left
// out because it has a setter of its own in TextSetter.
bool IsExtraField(TFields field)
{
    return field >= fkxGenreTree && field <= fkxArtistAlbums && field != fkxFullAlbumName;
}

// The value read once for the field: a setter to call per item, nothing to do (an empty
// setter with true), or a rejected text (nullopt).
std::optional<TSetter> ParseChange(TFields field, const QString& value, TChangeForm form)
{
    if (field == fkxState)
        throw EKXError(QStringLiteral("Не готово!!!"));
    // The lambda holds its own copy of the text, so the setter stays usable for every item after
    // the parse is over.
    if (const auto setter = TextSetter(field))
        return TSetter([setter = *setter, value](TKXDataBase& db, TDBFieldID id) { (db.*setter)(id, value); });
    if (IsExtraField(field))
        return TSetter([field, value](TKXDataBase& db, TDBFieldID id) { db.SetExtraValue(id, field, value); });
    if (const auto setter = FlagSetter(field)) {
        // Only the exact text "1" switches a flag on. Everything else, including "true", " 1" and
        // the empty text, switches it off and is not rejected.
        const bool on = value == u"1";
        return TSetter([setter = *setter, on](TKXDataBase& db, TDBFieldID id) { (db.*setter)(id, on); });
    }
    if (const auto setter = WordSetter(field, form)) {
        const std::optional<uint16_t> number = LowWord(value);
        if (!number)
            return std::nullopt;
        return TSetter([setter = *setter, n = *number](TKXDataBase& db, TDBFieldID id) { (db.*setter)(id, n); });
    }
    if (const auto setter = DateSetter(field)) {
        const std::optional<double> date = ReadDateTime(value);
        if (!date)
            return std::nullopt;
        return TSetter([setter = *setter, d = *date](TKXDataBase& db, TDBFieldID id) { (db.*setter)(id, d); });
    }
    switch (field) {
    case fkxRate: {
        uint8_t rate = 0;
        // StarsToRate reports bad text by throwing; that becomes a plain rejection here. In the
        // single form an empty text skips the call and the rating stays 0.
        try {
            // The single form takes the empty text as no rating; the list form rejects it.
            if (form == cfList || !value.isEmpty())
                rate = StarsToRate(value);
        } catch (const EKXError&) {
            return std::nullopt;
        }
        return TSetter([rate](TKXDataBase& db, TDBFieldID id) { db.SetRate(id, rate); });
    }
    case fkxFileName:
        return TSetter([value](TKXDataBase& db, TDBFieldID id) { db.SetFileName(id, value); });
    case fkxCUEShift: {
        // Read in the default locale, so the decimal separator follows the user's settings. An
        // unreadable number counts as handled: the callers report true although no item changes.
        bool ok = false;
        const double shift = QLocale().toDouble(value.trimmed(), &ok);
        if (!ok)
            return TSetter(); // every item keeps its own value
        return TSetter([shift](TKXDataBase& db, TDBFieldID id) { db.SetCUEShift(id, shift); });
    }
    case fkxKarma:
        // The single form reports success without changing anything, while the list form reports
        // the field as not settable.
        if (form == cfSingle)
            return TSetter();
        return std::nullopt;
    default:
        return std::nullopt; // a field that is not set from text
    }
}

// The name of the file without folder and extension.
QString OwnFileName(QStringView path)
{
    // Walks back to the last backslash or colon; a forward slash does not end the name. Only the
    // last dot cuts off an extension: "D:\Music\a.b.mp3" gives "a.b", "C:song" gives "song", and
    // ".mp3" gives an empty name.
    qsizetype start = path.size();
    while (start > 0 && path[start - 1] != u'\\' && path[start - 1] != u':')
        --start;
    const QStringView name = path.mid(start);
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)).toString();
}

// Translates the catalogue path to a host path first. A path with no host equivalent counts as
// missing, and so does a folder.
bool FileExists(const QString& path)
{
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

} // namespace

// Returns false only when the text or field was rejected. True may also mean there was nothing to
// do, so it does not prove that the item changed. An EKXError thrown for fkxState passes through
// to the caller.
bool TKXDataBase::ChangeFieldValue(TFields field, TDBFieldID aItem, const QString& value)
{
    const std::optional<TSetter> setter = ParseChange(StripFieldFlag(field), value, cfSingle);
    if (!setter)
        return false;
    if (*setter)
        (*setter)(*this, aItem);
    return true;
}

// Applies one parsed setter to all items inside a single update batch. A rejected text touches no
// item, because parsing ends before the loop starts. If a setter throws, the batch is closed and
// the error passed on, but items already changed keep their new values.
bool TKXDataBase::ChangeFieldValueInList(TFields field, const TDBFieldIDList& aItems, const QString& value)
{
    BeginUpdate();
    try {
        const std::optional<TSetter> setter = ParseChange(StripFieldFlag(field), value, cfList);
        if (setter && *setter)
            for (TDBFieldID id : aItems)
                (*setter)(*this, id);
        EndUpdate();
        return setter.has_value();
    } catch (...) {
        EndUpdate();
        throw;
    }
}

// Copies from an item of this catalogue to an item of destDB, or of this catalogue when destDB is
// null. Values are read through this object and written through the destination, and only the
// destination needs the update batch.
void TKXDataBase::CopyBasicData(TDBFieldID source, TDBFieldID dest, TKXDataBase* destDB)
{
    TKXDataBase& to = destDB ? *destDB : *this;
    to.BeginUpdate();
    try {
        to.SetGenre(dest, Genre(source));
        to.SetAlbum(dest, Album(source));
        to.SetLang(dest, Lang(source));
        to.SetDate(dest, Date(source));
        to.SetTempo(dest, Tempo(source));
        to.SetEncoder(dest, Encoder(source));
        to.SetPublisher(dest, Publisher(source));
        to.SetComposer(dest, Composer(source));
        to.SetChanelMode(dest, ChanelMode(source));
        to.SetTrackMod(dest, TrackMod(source));
        to.SetArtist(dest, Artist(source));
        to.SetAlbumArtist(dest, AlbumArtist(source));
        to.SetAdditional1(dest, Additional1(source));
        to.SetAdditional2(dest, Additional2(source));
        to.SetRate(dest, Rate(source));
        to.SetState(dest, State(source));
        to.SetTrack(dest, Track(source));
        to.SetLirics(dest, Lirics(source));
        to.SetLastChangeListTime(dest, LastChangeListTime(source));
        to.SetLastPlayedTime(dest, LastPlayedTime(source));
        to.SetTime(dest, Time(source));
        to.SetSampleRate(dest, SampleRate(source));
        to.SetBitRate(dest, BitRate(source));
        to.SetPlayCount(dest, PlayCount(source));
        to.SetPlayListEntryCnt(dest, PlayListEntryCnt(source));
        to.SetFileSize(dest, FileSize(source));
        to.SetRotation(dest, Rotation(source));
        to.SetFullAlbumName(dest, FullAlbumName(source));
        // The extra data after the dictionary values, so that it lands on dest's entries.
        for (TFields field : {fkxGenreTree, fkxGenreComment, fkxAlbumComment, fkxAlbumLabel, fkxAlbumType,
                              fkxArtistComment, fkxArtistLang, fkxArtistImgFolder, fkxArtistSame,
                              fkxArtistStartDate, fkxArtistSub, fkxArtistSubOld, fkxArtistAlbums})
            to.SetExtraValue(dest, field, ExtraValue(source, field));
        {
            // These four strings go straight into the record instead of through the catalogue's
            // setters, so the write lock has to be taken here, and it is the destination's lock.
            TWriteLocked lock(to.WriteLock());
            for (TDynString index : {dsTitle, dsComment, dsCopyright, dsCUESheet})
                dest->SetStr(index, source->Str(index).toString());
        }
    } catch (...) {
        to.EndUpdate();
        throw;
    }
    to.EndUpdate();
}

// Stores a pending new name without touching the file or its path. FileNamesChangedCnt must stay
// equal to the number of items whose dsFileNameBuf is not empty, so each switch between empty and
// filled adjusts it once.
void TKXDataBase::SetFileName(TDBFieldID id, const QString& value)
{
    if (value == FileName(id))
        return;
    FieldChanging(fkxFileName, id);
    // Remembers whether the item is in the counter once the next step is done. With an empty
    // buffer and a new name equal to the file's own, the counter goes up by one and then down
    // again, net 0. With both buffer and value empty it is never touched.
    const bool counted = !id->Str(dsFileNameBuf).isEmpty() || !value.isEmpty();
    if (id->Str(dsFileNameBuf).isEmpty() && !value.isEmpty())
        ++FileNamesChangedCnt;
    const QString pending = ReplaceInvalidFileChars(value, QStringLiteral("_"));
    {
        TWriteLocked lock(FLock);
        // An empty name, or the name the file already has, means nothing is pending, so the buffer
        // is cleared. The comparison uses the cleaned name, after invalid characters have become
        // underscores.
        if (pending.isEmpty() || pending == OwnFileName(id->FilePath())) {
            id->SetStr(dsFileNameBuf, QString());
            if (counted)
                --FileNamesChangedCnt;
        } else {
            id->SetStr(dsFileNameBuf, pending);
        }
    }
    FieldChanged(fkxFileName, id);
}

// Tests each item's buffer instead of relying on FileNamesChangedCnt; the result is empty when no
// name is pending.
TDBFieldIDList TKXDataBase::GetFileNameChangedItems() const
{
    TDBFieldIDList items;
    FItems.ForEach([&](int, TDBFieldID id) {
        if (!id->Str(dsFileNameBuf).isEmpty())
            items.push_back(id);
    });
    return items;
}

// Returns true when the item has the wanted path at the end, also if it had it before, and false
// when the name of a removable disc was needed but not obtained. The caller passes the same
// multiQueryParam for a run of items, so a "skip all" answer holds for the later ones.
bool TKXDataBase::ChangeFilePath(TDBFieldID id, const QString& value, TKXMultiQueryParam& multiQueryParam)
{
    if (value == id->FilePath())
        return true;
    FieldChanging(fkxFilePath, id);
    QString stored = value;
    uint32_t serial = 0;
    if (RemovableDriveOfPath(value, serial)) {
        // Comes before the name lookup, so after "skip all" even items on discs with a known name
        // are left alone.
        if (multiQueryParam.SkipAll)
            return false;
        QString name = DiskName(serial);
        if (name.isEmpty()) {
            // Cleared before asking, so that a skip chosen for an earlier item does not decide
            // this one.
            multiQueryParam.SkipCurrent = false;
            TDiskNameQueryData data{value, multiQueryParam.Data};
            // With no handler, or with one that throws, the question counts as skipped and no disc
            // is named.
            if (!OnDataQuery) {
                multiQueryParam.SkipCurrent = true;
            } else {
                try {
                    OnDataQuery(this, kxqNameNewDisc, multiQueryParam, &data);
                } catch (...) {
                    multiQueryParam.SkipCurrent = true;
                }
            }
            // An unanswered question leaves the item as it was: it keeps its path, its
            // ratings and its counts.
            if (multiQueryParam.SkipCurrent || multiQueryParam.AbortAction || multiQueryParam.SkipAll)
                return false;
            name = data.DiskName;
            NameDisc(serial, name);
        }
        // The drive's root gives way to the disc name in brackets, so a disc named Jazz is stored
        // under [Jazz] and not under a drive letter.
        stored = ReplacePathRoot(value, QLatin1Char('[') + name + QLatin1Char(']'));
    }
    // The first comparison saw the path with its drive root; only now can a removable path match
    // the stored form.
    if (stored == id->FilePath())
        return true;

    BeginUpdate();
    try {
        bool found = false;
        // Another item already stored under this path has to go, since two items may not share it.
        // When the lookup finds id itself, nothing is deleted.
        const int pos = TKXDataBase::FindFileEx(stored, found);
        if (found && FItems.At(pos) != id)
            Del(FItems.At(pos)); // inside the batch this only marks it
        RelocateItem(id, stored);
        {
            TWriteLocked lock(FLock);
            id->BinData.DiscSN = serial;
            // The drive type is taken from the path as given, because the stored form may start
            // with a disc name instead of a drive.
            id->BinData.DriveType = uint8_t(PathDriveType(value));
            // If the file now bears the name that was pending, the wish is fulfilled: the buffer
            // is emptied and the counter lowered with it.
            if (!id->Str(dsFileNameBuf).isEmpty() && id->Str(dsFileNameBuf) == OwnFileName(stored)) {
                id->SetStr(dsFileNameBuf, QString());
                --FileNamesChangedCnt;
            }
        }
        // Checks the real path too, since a bracketed disc name is no location on the host.
        SetBrokenLinkSilent(id, !FileExists(value));
    } catch (...) {
        EndUpdate();
        throw;
    }
    // The batch is closed before the path change is announced, so the notice is sent outside this
    // function's own batch.
    EndUpdate();
    FieldChanged(fkxFilePath, id);
    return true;
}
