#pragma once
// The per-field accessors of the catalogue and the display texts of its fields. TKXDataBase
// inherits them: every read and change of an item's field goes through one getter and (for an
// editable field) one setter, indexed by the item's ID, and FieldAsString gives the text that
// lists, trees, templates, filters, grouping and undo show and compare.
//
// Setters: a "recording" setter calls FieldChanging, stores, then FieldChanged(field, ID): the
// field joins the changed-field set, the item is marked changed, and outside a batch the change
// is broadcast at once. Some setters return without effect when the value is already there
// (said at each); the others record even an unchanged value. Dictionary setters keep the
// dictionaries' reference counts; texts read from a dictionary are copies.
//
// IDs are not checked: callers pass live items. Getters never raise; FieldAsString, IntValue
// and DadaTimeValue raise EKXError for a field they do not serve.
//
// Thread rules: the main thread reads without locking and changes under the catalogue's write
// lock (the setters take it); workers read under the read lock, and change only their own
// child catalogues and buffers.

#include "items/KXFields.h"
#include "items/KXItemRecord.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

class TKXDataBase;

// One text of a tag record to take into an item: an item string, a dictionary value or an
// extra text of one of the item's dictionary entries.
struct TKXTakenText
{
    TFields Field;
    QStringView Text;
};

// The words of the State bits ("Виртуальная запись, без тега"), and the drive-type caption.
QString StateToStr(uint8_t state);
QString DriveTypeToStr(uint8_t driveType);
// The long free texts that a one-line display cuts before their first CR.
bool IsCutToOneLine(TFields field);

class TKXFieldValues
{
public:
    // --- the fixed part ---
    bool Exist(TDBFieldID id) const { return id->BinData.Exist; }
    uint8_t CustMark(TDBFieldID id) const { return id->CustMark(); }
    void SetCustMark(TDBFieldID id, uint8_t value) { id->SetCustMark(value); } // not recorded
    uint8_t State(TDBFieldID id) const { return id->State(); }
    void SetState(TDBFieldID id, uint8_t value);
    uint8_t Mark(TDBFieldID id) const { return id->BinData.Mark; }
    void SetMark(TDBFieldID id, uint8_t value);
    uint8_t Rate(TDBFieldID id) const { return id->BinData.Rate; }
    // Always recorded, in a batch of its own, and moves HotPoint to now.
    void SetRate(TDBFieldID id, uint8_t value);
    uint16_t PlayCount(TDBFieldID id) const { return id->BinData.PlayCount; }
    void SetPlayCount(TDBFieldID id, uint16_t value);
    uint16_t PlayListEntryCnt(TDBFieldID id) const { return id->BinData.PlayListEntryCnt; }
    void SetPlayListEntryCnt(TDBFieldID id, uint16_t value);
    uint16_t Rotation(TDBFieldID id) const { return id->BinData.Rotation; }
    void SetRotation(TDBFieldID id, uint16_t value);
    uint16_t AccesCount(TDBFieldID id) const { return id->BinData.AccessCount; }
    void SetAccesCount(TDBFieldID id, uint16_t value); // no-op when equal
    uint16_t SkipCount(TDBFieldID id) const { return id->BinData.SkipCount; }
    void SetSkipCount(TDBFieldID id, uint16_t value); // no-op when equal
    uint32_t DiscSN(TDBFieldID id) const { return id->BinData.DiscSN; }
    void SetDiscSN(TDBFieldID id, uint32_t value);
    uint32_t FileSize(TDBFieldID id) const { return id->BinData.FileSize; } // bytes
    void SetFileSize(TDBFieldID id, uint32_t value);
    double Time(TDBFieldID id) const { return id->BinData.Time; } // seconds
    void SetTime(TDBFieldID id, double value);
    double Duration(TDBFieldID id) const { return id->BinData.Time; }
    void SetDuration(TDBFieldID id, double value); // the same value, not recorded
    int16_t BitRate(TDBFieldID id) const { return id->BinData.BitRate; } // kbps
    void SetBitRate(TDBFieldID id, int16_t value);
    uint16_t SampleRate(TDBFieldID id) const { return id->BinData.SampleRate; } // Hz
    void SetSampleRate(TDBFieldID id, uint16_t value);
    uint8_t DriveType(TDBFieldID id) const { return id->BinData.DriveType; }

    double LastChangeListTime(TDBFieldID id) const { return id->BinData.LastChangeListTime; }
    void SetLastChangeListTime(TDBFieldID id, double value);
    double LastPlayedTime(TDBFieldID id) const { return id->BinData.LastPlayedTime; }
    void SetLastPlayedTime(TDBFieldID id, double value);
    double AddedTime(TDBFieldID id) const { return id->BinData.AddedTime; }
    void SetAddedTime(TDBFieldID id, double value);
    double HotPoint(TDBFieldID id) const { return id->BinData.HotPoint; }
    void SetHotPoint(TDBFieldID id, double value); // no-op when equal
    double FileDate(TDBFieldID id) const { return id->BinData.FileCreationTime; }
    void SetFileDate(TDBFieldID id, double value); // no-op when equal

    // Decimal texts of 32-bit numbers. A text equal to the current one changes nothing; a text
    // that is no integer keeps the number but is still recorded.
    QString BPM(TDBFieldID id) const { return QString::number(id->BinData.BPM); }
    void SetBPM(TDBFieldID id, const QString& value);
    QString Gain(TDBFieldID id) const { return QString::number(id->BinData.Gain); }
    void SetGain(TDBFieldID id, const QString& value);

    // Bits 0x01 to 0x80 of Mark, and bit 0x20 of State; each records its own field code.
    bool UserFlag(TDBFieldID id) const { return MarkBit(id, fkxUserFlag); }
    void SetUserFlag(TDBFieldID id, bool value) { SetMarkBit(id, fkxUserFlag, value); }
    bool Hiden(TDBFieldID id) const { return MarkBit(id, fkxHiden); }
    void SetHiden(TDBFieldID id, bool value) { SetMarkBit(id, fkxHiden, value); }
    bool NL(TDBFieldID id) const { return MarkBit(id, fkxNL); }
    void SetNL(TDBFieldID id, bool value) { SetMarkBit(id, fkxNL, value); }
    bool Flag4(TDBFieldID id) const { return MarkBit(id, fkxFlag4); }
    void SetFlag4(TDBFieldID id, bool value) { SetMarkBit(id, fkxFlag4, value); }
    bool Flag5(TDBFieldID id) const { return MarkBit(id, fkxFlag5); }
    void SetFlag5(TDBFieldID id, bool value) { SetMarkBit(id, fkxFlag5, value); }
    bool Flag6(TDBFieldID id) const { return MarkBit(id, fkxFlag6); }
    void SetFlag6(TDBFieldID id, bool value) { SetMarkBit(id, fkxFlag6, value); }
    bool Flag7(TDBFieldID id) const { return MarkBit(id, fkxFlag7); }
    void SetFlag7(TDBFieldID id, bool value) { SetMarkBit(id, fkxFlag7, value); }
    bool Flag8(TDBFieldID id) const { return MarkBit(id, fkxFlag8); }
    void SetFlag8(TDBFieldID id, bool value) { SetMarkBit(id, fkxFlag8, value); }
    bool BrokenLink(TDBFieldID id) const { return (id->State() & KXStateBrokenLink) != 0; }
    void SetBrokenLink(TDBFieldID id, bool value);

    double Karma(TDBFieldID) const { return 0; }
    void SetKarma(TDBFieldID, double) {}
    double CUEShift(TDBFieldID id) const { return id->BinData.CUEShift; } // seconds
    void SetCUEShift(TDBFieldID id, double value); // no-op when equal

    // --- the item's strings (recorded even when unchanged, except Additional1 and 2) ---
    QString Title(TDBFieldID id) const { return id->GetStr(dsTitle); }
    void SetTitle(TDBFieldID id, const QString& value) { StoreString(id, fkxTitle, dsTitle, value); }
    QString Comment(TDBFieldID id) const { return id->GetStr(dsComment); }
    void SetComment(TDBFieldID id, const QString& value) { StoreString(id, fkxComment, dsComment, value); }
    QString Track(TDBFieldID id) const { return id->GetStr(dsTrack); }
    void SetTrack(TDBFieldID id, const QString& value) { StoreString(id, fkxTrack, dsTrack, value); }
    QString Url(TDBFieldID id) const { return id->GetStr(dsURL); }
    void SetUrl(TDBFieldID id, const QString& value) { StoreString(id, fkxURL, dsURL, value); }
    QString Lirics(TDBFieldID id) const { return id->GetStr(dsLirics); }
    void SetLirics(TDBFieldID id, const QString& value) { StoreString(id, fkxLirics, dsLirics, value); }
    QString TrackList(TDBFieldID id) const { return id->GetStr(dsTrackList); }
    void SetTrackList(TDBFieldID id, const QString& value) { StoreString(id, fkxTrackList, dsTrackList, value); }
    QString Copyright(TDBFieldID id) const { return id->GetStr(dsCopyright); }
    void SetCopyright(TDBFieldID id, const QString& value) { StoreString(id, fkxCopyright, dsCopyright, value); }
    QString CUESheet(TDBFieldID id) const { return id->GetStr(dsCUESheet); }
    void SetCUESheet(TDBFieldID id, const QString& value) { StoreString(id, fkxCUESheet, dsCUESheet, value); }
    QString Additional1(TDBFieldID id) const { return id->GetStr(dsAdditional1); }
    virtual void SetAdditional1(TDBFieldID id, const QString& value); // no-op when equal
    QString Additional2(TDBFieldID id) const { return id->GetStr(dsAdditional2); }
    virtual void SetAdditional2(TDBFieldID id, const QString& value); // no-op when equal
    QString FilePath(TDBFieldID id) const { return id->GetStr(dsFilePath); }

    // --- dictionary values (the empty text for none; an equal text changes nothing) ---
    // Artist, Genre and FullAlbumName hand a new value a copy of the old value's extra data.
    QString Artist(TDBFieldID id) const;
    void SetArtist(TDBFieldID id, const QString& value);
    QString Genre(TDBFieldID id) const;
    virtual void SetGenre(TDBFieldID id, const QString& value);
    QString FullAlbumName(TDBFieldID id) const;
    void SetFullAlbumName(TDBFieldID id, const QString& value);
    QString AlbumArtist(TDBFieldID id) const;
    void SetAlbumArtist(TDBFieldID id, const QString& value);
    QString Album(TDBFieldID id) const;
    void SetAlbum(TDBFieldID id, const QString& value);
    QString Lang(TDBFieldID id) const;
    virtual void SetLang(TDBFieldID id, const QString& value);
    QString Date(TDBFieldID id) const;
    virtual void SetDate(TDBFieldID id, const QString& value);
    QString Tempo(TDBFieldID id) const;
    virtual void SetTempo(TDBFieldID id, const QString& value);
    QString TrackMod(TDBFieldID id) const;
    void SetTrackMod(TDBFieldID id, const QString& value);
    QString ChanelMode(TDBFieldID id) const;
    void SetChanelMode(TDBFieldID id, const QString& value);
    QString Encoder(TDBFieldID id) const;
    void SetEncoder(TDBFieldID id, const QString& value);
    QString Publisher(TDBFieldID id) const;
    void SetPublisher(TDBFieldID id, const QString& value);
    QString Composer(TDBFieldID id) const;
    void SetComposer(TDBFieldID id, const QString& value);
    uint32_t AlbumID(TDBFieldID id) const { return uint32_t(id->BinData.AlbumID); }
    uint32_t FullAlbumNameID(TDBFieldID id) const { return uint32_t(id->BinData.FullAlbumNameID); }

    // --- extra data of the owner value: shared by every item with that genre, album or
    // artist; written into the owner entry and recorded for this item only (also when the
    // item has no owner value and nothing can be stored) ---
    QString ExtraValue(TDBFieldID id, TFields field) const;
    void SetExtraValue(TDBFieldID id, TFields field, const QString& value);
    QString GenreTree(TDBFieldID id) const { return ExtraValue(id, fkxGenreTree); }
    void SetGenreTree(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxGenreTree, v); }
    QString GenreComment(TDBFieldID id) const { return ExtraValue(id, fkxGenreComment); }
    void SetGenreComment(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxGenreComment, v); }
    QString AlbumComment(TDBFieldID id) const { return ExtraValue(id, fkxAlbumComment); }
    void SetAlbumComment(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxAlbumComment, v); }
    QString AlbumLabel(TDBFieldID id) const { return ExtraValue(id, fkxAlbumLabel); }
    void SetAlbumLabel(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxAlbumLabel, v); }
    QString AlbumType(TDBFieldID id) const { return ExtraValue(id, fkxAlbumType); }
    void SetAlbumType(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxAlbumType, v); }
    QString ArtistComment(TDBFieldID id) const { return ExtraValue(id, fkxArtistComment); }
    void SetArtistComment(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistComment, v); }
    QString ArtistLang(TDBFieldID id) const { return ExtraValue(id, fkxArtistLang); }
    void SetArtistLang(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistLang, v); }
    QString ArtistImgFolder(TDBFieldID id) const { return ExtraValue(id, fkxArtistImgFolder); }
    void SetArtistImgFolder(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistImgFolder, v); }
    QString ArtistSub(TDBFieldID id) const { return ExtraValue(id, fkxArtistSub); }
    void SetArtistSub(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistSub, v); }
    QString ArtistSubOld(TDBFieldID id) const { return ExtraValue(id, fkxArtistSubOld); }
    void SetArtistSubOld(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistSubOld, v); }
    QString ArtistStartDate(TDBFieldID id) const { return ExtraValue(id, fkxArtistStartDate); }
    void SetArtistStartDate(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistStartDate, v); }
    QString ArtistSame(TDBFieldID id) const { return ExtraValue(id, fkxArtistSame); }
    void SetArtistSame(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistSame, v); }
    QString ArtistAlbums(TDBFieldID id) const { return ExtraValue(id, fkxArtistAlbums); }
    void SetArtistAlbums(TDBFieldID id, const QString& v) { SetExtraValue(id, fkxArtistAlbums, v); }

    // --- derived from the stored path and the drive list, on every read ---
    QString FileType(TDBFieldID id) const;  // extension without its dot ("." alone, or empty)
    QString Folder(TDBFieldID id) const;    // the last folder of the path; empty in a root
    QString FileName(TDBFieldID id) const;  // the pending new name, else the name without extension
    QString DriveName(TDBFieldID id) const; // PathRoot: "C", "[Disc]", "\\server\share\"
    // The stored path with the letter of the drive that holds its disc now.
    QString AbsPath(TDBFieldID id) const;
    // FileType, Folder and FileName at once, where the item keeps them: valid until the
    // item's strings change.
    struct TPathTexts
    {
        QStringView FileType, Folder, FileName;
    };
    TPathTexts PathTexts(TDBFieldID id) const;
    // The same texts, read where the item keeps them or made into buffer, whose room is kept
    // (a buffer used for one item after another allocates once): valid until the item's
    // strings or buffer change.
    QStringView DriveNameView(TDBFieldID id, QString& buffer) const;
    QStringView AbsPathView(TDBFieldID id, QString& buffer) const;
    // AbsPath into path, in the room path has.
    void AbsPathInto(TDBFieldID id, QString& path) const;
    bool Avaliable(TDBFieldID id) const; // false for a disc that no drive holds
    bool ItemVisible(TDBFieldID id) const;
    bool IsChanged(TDBFieldID id) const { return id->HasCustMark(CustMarkChanged); }
    void SetIsChanged(TDBFieldID id, bool value); // not recorded

    // --- texts ---
    QString StateStr(TDBFieldID id) const { return StateToStr(id->State()); }
    QString DriveTypeStr(TDBFieldID id) const { return DriveTypeToStr(id->BinData.DriveType); }
    QString TimeStr(TDBFieldID id) const;
    QString FileSizeStr(TDBFieldID id) const;
    // TimeStr and FileSizeStr made into buffer, as DriveNameView.
    QStringView TimeStrView(TDBFieldID id, QString& buffer) const;
    QStringView FileSizeStrView(TDBFieldID id, QString& buffer) const;
    QString LastChangeListTimeStr(TDBFieldID id) const;
    QString LastPlayedTimeStr(TDBFieldID id) const;
    QString AddedTimeStr(TDBFieldID id) const;
    QString HotPointStr(TDBFieldID id) const;
    QString FileDateStr(TDBFieldID id) const; // with FormatAddedTimeStr

    // --- taking texts back from a tag record ---
    // For each text in turn, what `if (text != Getter(id)) Setter(id, text.toString())` does
    // for its field: the same values, dictionary entries, records and broadcasts. The held
    // texts are compared where they stand, a QString is made only for a text a dictionary or
    // an extra entry keeps, and inside a batch the item strings that change are stored in one
    // rewrite of the item's strings. Raises EKXError, before storing anything, for a field
    // that is none of those.
    void TakeTexts(TDBFieldID id, std::span<const TKXTakenText> texts);

    // --- any field by its code ---
    // The display text; singleLine cuts the long free texts (comments, lyrics, track list,
    // cue sheet, the artist's texts, Additional2) before their first CR.
    QString FieldAsString(TFields field, TDBFieldID id, bool singleLine) const;
    QString FieldAsString(QChar fmtChar, TDBFieldID id, bool singleLine) const;
    // The text FieldAsString(field, id, false) gives, read where the item keeps it for its own
    // strings and otherwise made in scratch: the view lasts until the item or scratch changes.
    QStringView FieldAsView(TFields field, TDBFieldID id, QString& scratch) const;
    int32_t IntValue(TFields field, TDBFieldID id) const;
    int32_t RatedIntValue(TFields field, TDBFieldID id) const; // the file size in kilobytes
    double DadaTimeValue(TFields field, TDBFieldID id) const;  // the flag bit 0x80 is ignored

protected:
    TKXFieldValues() = default;
    virtual ~TKXFieldValues() = default;

private:
    TKXDataBase& DB();
    const TKXDataBase& DB() const;

    bool MarkBit(TDBFieldID id, TFields flag) const { return (id->BinData.Mark & (1u << (flag - fkxUserFlag))) != 0; }
    void SetMarkBit(TDBFieldID id, TFields flag, bool value);
    void StoreString(TDBFieldID id, TFields field, TDynString index, QStringView value);
    void SetListed(TDBFieldID id, TFields field, const QString& value) { SetListed(id, field, value, &value); }
    // shared: value as a QString, kept by a new dictionary entry (nil: a copy is made).
    void SetListed(TDBFieldID id, TFields field, QStringView value, const QString* shared);
    void TakeText(TDBFieldID id, const TKXTakenText& text);
    QString Listed(TDBFieldID id, TFields field) const;
    // field: the date field asking (49 to 53), which tells where its text was found last.
    QString DateText(double value, const QString& format, TFields field) const;
    template <class TStore> void Record(TDBFieldID id, TFields field, TStore&& store);
};
