/*
 * Collects the catalogue values and formatted lines for one id into a plain struct. The info bar
 * and the lyrics page both fill themselves from this call, so their texts come from one place.
 */
#include "mainwindow/KXFocusedItemText.h"

#include "catalogue/KXDataBase.h"

TKXFocusedItemText FocusedItemText(const TKXDataBase& dataBase, TDBFieldID id)
{
    TKXFocusedItemText text;
    if (!id)
        return text;
    text.HasItem = true;
    text.Lyrics = dataBase.Lirics(id);
    text.LyricsCaption = dataBase.Format(QStringLiteral("Лирика - %1 - %2"), id);
    text.Title = dataBase.Title(id);
    text.Artist = dataBase.FieldAsString(fkxArtist, id, true);
    text.Album = dataBase.FieldAsString(fkxAlbum, id, true);
    text.Genre = dataBase.FieldAsString(fkxGenre, id, true);
    text.Date = dataBase.FieldAsString(fkxDate, id, true);
    text.FileInfo = dataBase.Format(QStringLiteral("%d (%s), %b kbps %r Hz - %e"), id);
    // A count of 0 gets a fixed sentence, because the format line also speaks of the last playing,
    // which such an item has not had.
    text.PlayCount = dataBase.PlayCount(id) != 0
                         ? dataBase.Format(QStringLiteral("Проигран раз - %g: ($()m последний раз)"), id)
                         : QStringLiteral("Ни разу не проигран.");
    text.FilePath = dataBase.FilePath(id);
    text.Rate = dataBase.Rate(id);
    return text;
}
