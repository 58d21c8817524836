#pragma once
// Field codes of the catalogue and what the program knows about each field: its value class,
// its template character, its Russian caption and its unit word. The codes are stored as
// bytes in catalogue, filter, column-set and tree files, so their numbers never change.
//
// Every routine here takes a code that may carry the views' own flag bit 0x80 and removes
// it first. Only the conversions raise (EKXError). Constant tables only: safe on any thread.

#include <QChar>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

enum TFields : uint8_t {
    fkxExist, fkxCustMark, fkxState, fkxMark, fkxRate, fkxPlayCount, fkxPlayListEntryCnt,
    fkxAbsIndex, fkxRotation, fkxDiscSN, fkxBitRate, fkxSampleRate, fkxAccesCount,
    fkxSkipCount, fkxArtist, fkxAlbumArtist, fkxAlbum, fkxCopyright, fkxCUESheet, fkxTrack,
    fkxFilePath, fkxTitle, fkxURL, fkxLirics, fkxTrackList, fkxGenre, fkxLang, fkxDate,
    fkxComment, fkxTempo, fkxMod, fkxGenreTree, fkxGenreComment, fkxFullAlbumName,
    fkxAlbumComment, fkxAlbumLabel, fkxAlbumType, fkxArtistComment, fkxArtistLang,
    fkxArtistImgFolder, fkxArtistSub, fkxArtistSubOld, fkxArtistStartDate, fkxArtistSame,
    fkxArtistAlbums, fkxFileChanelMode, fkxEncoder, fkxAdditional1, fkxAdditional2,
    fkxLastChangeListTime, fkxLastPlayedTime, fkxAddedTime, fkxFileDate, fkxHotPoint,
    fkxFileSize, fkxTime, fkxFileType, fkxAbsPath, fkxDriveName, fkxDriveType, fkxFolder,
    fkxFileName, fkxBPM, fkxGain, fkxUserFlag, fkxHiden, fkxNL, fkxFlag4, fkxFlag5, fkxFlag6,
    fkxFlag7, fkxFlag8, fkxBrokenLink, fkxKarma, fkxCUEShift, fkxPublisher, fkxComposer,
    fkxNull // ends every list of field codes; means "no field"
};

constexpr int KXFieldCount = fkxNull; // real fields: codes 0 to 76

// Ordered, and free of duplicates when built with FieldSetInclude.
using TFieldSet = std::vector<TFields>;

enum TFieldDataType : uint8_t { fdtString, fdtInt, fdtDate, fdtEnum };

// Bits of the State byte (fkxState).
enum : uint8_t {
    KXStateDiffersFromTag = 0x01,
    KXStateMayBeDamaged = 0x02,
    KXStateNoTag = 0x04,
    KXStateHasPicture = 0x08,
    KXStateVirtual = 0x10, // a track cut out of a cue sheet
    KXStateBrokenLink = 0x20,
};

// The Mark byte (fkxMark) holds one bit per flag field, fkxUserFlag (0x01) to fkxFlag8 (0x80).

TFields StripFieldFlag(uint8_t code);
TFields FieldOrNull(int code); // a template column (negative) gives fkxNull
TFieldDataType FieldDataType(TFields field);
QString FieldUnitSuffix(TFields field);
// 0 to 76 give the field caption, 77 to 90 the caption of a list or tree-node kind.
QString FieldCaption(uint8_t code);

TFields TemplateCharToField(QChar c);
// NUL for fkxHiden, fkxNL and fkxNull; raises for fields that templates may not use.
QChar FieldToTemplateChar(TFields field);
// True when the template refers to the field plainly ("%n", "&n") or padded ("%(0.2)n").
bool TemplateUsesField(TFields field, const QString& templ);

TFieldSet FieldSetFromArray(std::initializer_list<TFields> fields);
int FieldSetIndexOf(const TFieldSet& set, TFields field);
void FieldSetInclude(TFieldSet& set, TFields field);

// The 50 fields a user may change by hand: from a list's cells, by a drop on a tree and in
// the field editor. Every other field is the program's own (paths, technical data, marks).
const TFieldSet& EditableFields();
bool IsEditableField(TFields field);
// The fields whose texts may run over several lines (comments, lyrics, cue sheets).
const TFieldSet& MultiLineFields();
bool IsMultiLineField(TFields field);

// Position in the order in which field pickers list the user's fields, -1 when not listed.
int FieldDisplayIndex(TFields field);
const std::vector<TFields>& FieldDisplayOrder();

constexpr int StringsPerItem() { return 11; }

// A rating byte as stars ("0" to "5", one decimal with the locale's separator).
QString RateToStars(uint8_t rate);
// Accepts "," or "." as separator; raises for no number or a value outside 0 to 5.
uint8_t StarsToRate(const QString& stars);
