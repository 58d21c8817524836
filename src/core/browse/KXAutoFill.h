#pragma once
// AutoFillFields: derives the album artist, full album name, album type, genre hierarchy and
// language of items from what their tags carry. Albums: the items are grouped by artist and
// then album (groups of at most three items pooled), an artist's album becomes "Альбомы" with
// the artist as album artist, an album of several artists among the rest a compilation
// ("Сборники"); items the catalogue currently hides take no part. The genre hierarchy comes
// from the built-in genre lines, the language from the letters of the title and artist.
//
// Only fkxAlbumArtist, fkxAlbumType, fkxFullAlbumName, fkxGenreTree and fkxLang in fields have
// an effect. keepExistValues writes a field only where it is empty; undoList (may be null)
// records a field's old value before it may be written, when it differs from the new one
// (not for the genre hierarchy). removeSpaces compacts the blanks of album artists and full
// album names built for an artist's albums and for single items. The run is one batch of the
// catalogue, closed also when a setter raises (the exception then goes on to the caller).
//
// Thread rules: the main thread (it changes the catalogue).

#include "catalogue/KXDataBase.h"
#include "items/KXFields.h"

class TKXDBUndoList;

void AutoFillFields(TKXDataBase& db, const TFieldSet& fields, const TDBFieldIDList& aItems,
                    const TKXDataBase::TProgressEvent& onProgress, TKXDBUndoList* undoList, bool keepExistValues,
                    bool removeSpaces);
