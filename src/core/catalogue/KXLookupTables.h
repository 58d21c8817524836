#pragma once
// The three dictionaries whose values carry extra strings, shared by every item with that
// value: a genre's place in the genre tree and its description, a full album name's comment,
// label and type, and an artist's eight descriptive strings. Getters give the empty string
// for an unknown ID; setters do nothing for one. Thread rules as for the dictionaries.

#include "catalogue/KXDictionaries.h"

class TDBGengeTable : public TDBListedFieldStringList
{
public:
    enum TSlot { GenreTreeSlot, GenreCommentSlot, SlotCount };
    TDBGengeTable() : TDBListedFieldStringList(SlotCount) {}

    QString GetGenreTree(int32_t id) const { return ExtraString(id, GenreTreeSlot); }
    void SetGenreTree(int32_t id, const QString& v) { SetExtraString(id, GenreTreeSlot, v); }
    QString GetGenreComment(int32_t id) const { return ExtraString(id, GenreCommentSlot); }
    void SetGenreComment(int32_t id, const QString& v) { SetExtraString(id, GenreCommentSlot, v); }
};

class TDBFullAlbumNamesTable : public TDBListedFieldStringList
{
public:
    enum TSlot { AlbumCommentSlot, AlbumLabelSlot, AlbumTypeSlot, SlotCount };
    TDBFullAlbumNamesTable() : TDBListedFieldStringList(SlotCount) {}

    QString GetAlbumComment(int32_t id) const { return ExtraString(id, AlbumCommentSlot); }
    void SetAlbumComment(int32_t id, const QString& v) { SetExtraString(id, AlbumCommentSlot, v); }
    QString GetAlbumLabel(int32_t id) const { return ExtraString(id, AlbumLabelSlot); }
    void SetAlbumLabel(int32_t id, const QString& v) { SetExtraString(id, AlbumLabelSlot, v); }
    QString GetAlbumType(int32_t id) const { return ExtraString(id, AlbumTypeSlot); }
    void SetAlbumType(int32_t id, const QString& v) { SetExtraString(id, AlbumTypeSlot, v); }
};

// Slots are in the stored order of the artist's strings.
class TDBArtitsTable : public TDBListedFieldStringList
{
public:
    enum TSlot {
        ArtistCommentSlot, ArtistLangSlot, ArtistImgFolderSlot, ArtistAlbumsSlot,
        ArtistSameSlot, ArtistSubSlot, ArtistSubOldSlot, ArtistStartDateSlot, SlotCount
    };
    TDBArtitsTable() : TDBListedFieldStringList(SlotCount) { SetExtraDataSince(9); }

    QString GetArtistComment(int32_t id) const { return ExtraString(id, ArtistCommentSlot); }
    void SetArtistComment(int32_t id, const QString& v) { SetExtraString(id, ArtistCommentSlot, v); }
    QString GetArtistLang(int32_t id) const { return ExtraString(id, ArtistLangSlot); }
    void SetArtistLang(int32_t id, const QString& v) { SetExtraString(id, ArtistLangSlot, v); }
    QString GetArtistImgFolder(int32_t id) const { return ExtraString(id, ArtistImgFolderSlot); }
    void SetArtistImgFolder(int32_t id, const QString& v) { SetExtraString(id, ArtistImgFolderSlot, v); }
    QString GetArtistAlbums(int32_t id) const { return ExtraString(id, ArtistAlbumsSlot); }
    void SetArtistAlbums(int32_t id, const QString& v) { SetExtraString(id, ArtistAlbumsSlot, v); }
    QString GetArtistSame(int32_t id) const { return ExtraString(id, ArtistSameSlot); }
    void SetArtistSame(int32_t id, const QString& v) { SetExtraString(id, ArtistSameSlot, v); }
    QString GetArtistSub(int32_t id) const { return ExtraString(id, ArtistSubSlot); }
    void SetArtistSub(int32_t id, const QString& v) { SetExtraString(id, ArtistSubSlot, v); }
    QString GetArtistSubOld(int32_t id) const { return ExtraString(id, ArtistSubOldSlot); }
    void SetArtistSubOld(int32_t id, const QString& v) { SetExtraString(id, ArtistSubOldSlot, v); }
    QString GetArtistSartDate(int32_t id) const { return ExtraString(id, ArtistStartDateSlot); }
    void SetArtistStartDate(int32_t id, const QString& v) { SetExtraString(id, ArtistStartDateSlot, v); }
};
