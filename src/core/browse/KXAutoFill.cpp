/*
 * Turns requested fields into up to three passes over the items inside one catalogue batch. The
 * album pass serves three fields at once: it peels off the albums of artists with enough items,
 * pools what is left, and groups that pool again by album across artists. The genre and language
 * passes look at each item by itself. All passes store their results through one writer, which
 * applies the undo and keep rules in a single place.
 */
#include "browse/KXAutoFill.h"

#include "browse/KXDBItemsCollecror.h"
#include "catalogue/KXDBUndoList.h"
#include "items/KXGenres.h"
#include "util/BroxTextUtils.h"
#include "util/Vardo_String.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

// Groups of up to this many items are pooled by the collector, so an artist or album needs at
// least 4 items to be handled as a group.
constexpr int32_t kSmallGroup = 3;

class TAutoFill
{
public:
    TAutoFill(TKXDataBase& db, const TFieldSet& fields, TKXDBUndoList* undoList, bool keepExistValues,
              bool removeSpaces)
        : FDB(db), FFields(fields), FUndo(undoList), FKeep(keepExistValues), FCompact(removeSpaces)
    {
    }

    bool Asked(TFields field) const { return FieldSetIndexOf(FFields, field) >= 0; }
    void Albums(const TDBFieldIDList& items);
    void GenreTrees(const TDBFieldIDList& items);
    void Languages(const TDBFieldIDList& items);

private:
    void Write(TFields field, TDBFieldID id, const QString& value);
    QString Compacted(const QString& text) const { return FCompact ? CompactSpaces(text) : text; }
    QString FirstAlbumArtist(const TCollectorItem& group) const;
    void ArtistAlbum(const TCollectorItem& group);
    void RestAlbum(const TCollectorItem& group);

    TKXDataBase& FDB;
    // Held by reference, like the catalogue, so the filler must not outlive the call whose
    // arguments it was built from.
    const TFieldSet& FFields;
    TKXDBUndoList* FUndo;
    bool FKeep;
    bool FCompact;
};

// The undo entry is taken before the keep test, so a field that then keeps its value can have an
// entry too. Both tests use the value read once at the start.
void TAutoFill::Write(TFields field, TDBFieldID id, const QString& value)
{
    const QString current = FDB.FieldAsString(field, id, false);
    if (FUndo != nullptr && field != fkxGenreTree && current != value)
        FUndo->AddCurValueOf(field, id);
    if (FKeep && !current.isEmpty())
        return;
    switch (field) {
    case fkxAlbumArtist: FDB.SetAlbumArtist(id, value); break;
    case fkxFullAlbumName: FDB.SetFullAlbumName(id, value); break;
    case fkxLang: FDB.SetLang(id, value); break;
    default: FDB.SetExtraValue(id, field, value); break; // the album type and the genre hierarchy
    }
}

// Takes the first filled album artist in group order; an empty result means that no item of the
// group has one.
QString TAutoFill::FirstAlbumArtist(const TCollectorItem& group) const
{
    for (const TDBFieldID id : group.Data) {
        const QString albumArtist = FDB.AlbumArtist(id);
        if (!albumArtist.isEmpty())
            return albumArtist;
    }
    return QString();
}

// Needs a group that is not empty. The name and album artist are worked out from the group before
// the first write, so every item gets the same text and no write of the loop can influence them.
void TAutoFill::ArtistAlbum(const TCollectorItem& group)
{
    const TDBFieldID first = group.Data.front();
    QString albumArtist = FirstAlbumArtist(group);
    if (albumArtist.isEmpty())
        albumArtist = FDB.Artist(first);
    QString full = albumArtist.isEmpty() ? FDB.Format(QStringLiteral("%3: :(%5):"), first)
                                         : albumArtist + FDB.Format(QStringLiteral(" - %3: :(%5):"), first);
    // Compacted only after joining, so blanks at the seam between artist and formatted part are
    // covered as well.
    full = Compacted(full);
    albumArtist = Compacted(albumArtist);
    for (const TDBFieldID id : group.Data) {
        if (Asked(fkxFullAlbumName))
            Write(fkxFullAlbumName, id, full);
        if (Asked(fkxAlbumArtist))
            Write(fkxAlbumArtist, id, albumArtist);
        if (Asked(fkxAlbumType))
            Write(fkxAlbumType, id, QStringLiteral("Альбомы"));
    }
}

void TAutoFill::RestAlbum(const TCollectorItem& group)
{
    // Items without an album share this group only because their album is equally empty, so each
    // is named from its own data, and album artist and type stay untouched.
    if (group.Title.isEmpty()) {
        if (Asked(fkxFullAlbumName))
            for (const TDBFieldID id : group.Data)
                Write(fkxFullAlbumName, id, Compacted(FDB.Format(QStringLiteral("%2: - :(%5):"), id)));
        return;
    }
    // A compilation: an album of more than three items of artists with few items each.
    const QString albumArtist = FirstAlbumArtist(group);
    // One filled album artist spreads to the whole group. An empty one is written only when no
    // item had any, so nothing is lost by it.
    if (Asked(fkxAlbumArtist))
        for (const TDBFieldID id : group.Data)
            Write(fkxAlbumArtist, id, albumArtist);
    // Leaves before the type as well, because the type goes to the first item alone and relies on
    // the entry shared through the names.
    if (!Asked(fkxFullAlbumName))
        return;
    // Formatted after the album artists are stored, so the template sees the first item with its
    // new values.
    const QString full = FDB.Format(QStringLiteral("%^: - :%3: :(%5):"), group.Data.front());
    for (const TDBFieldID id : group.Data)
        Write(fkxFullAlbumName, id, full);
    // The type is shared through the full-album entry the group's items now have.
    if (Asked(fkxAlbumType))
        Write(fkxAlbumType, group.Data.front(), QStringLiteral("Сборники"));
}

// Example: an artist has 10 items, 6 in album A, 3 in B and 1 in C. A is handled as the artist's
// album and the other 4 go to the pool. If another artist adds 2 items of an album also titled B,
// the pool holds a B of 5, which is treated as a compilation; alone, its 3 items are named singly.
void TAutoFill::Albums(const TDBFieldIDList& items)
{
    TDBFieldIDList rest;
    TKXDBItemsCollecror artists(FDB);
    artists.Execute(items, fkxArtist, kSmallGroup, false);
    for (int32_t i = 0; i < artists.Count(); ++i) {
        const TCollectorItem& artist = *artists.GetItem(i);
        // Items without artist form one group here; they are pooled, as they have no artist in
        // common.
        if (artist.Title.isEmpty()) {
            IDListAppend(rest, artist.Data);
            continue;
        }
        TKXDBItemsCollecror albums(FDB);
        albums.Execute(artist.Data, fkxAlbum, kSmallGroup, false);
        for (int32_t j = 0; j < albums.Count(); ++j)
            ArtistAlbum(*albums.GetItem(j));
        IDListAppend(rest, albums.Other()->Data);
    }
    IDListAppend(rest, artists.Other()->Data);

    TKXDBItemsCollecror albums(FDB);
    albums.Execute(rest, fkxAlbum, kSmallGroup, false);
    for (int32_t j = 0; j < albums.Count(); ++j)
        RestAlbum(*albums.GetItem(j));
    if (Asked(fkxFullAlbumName))
        for (const TDBFieldID id : albums.Other()->Data)
            Write(fkxFullAlbumName, id, Compacted(FDB.Format(QStringLiteral("%2: - :%3: :(%5):"), id)));
}

void TAutoFill::GenreTrees(const TDBFieldIDList& items)
{
    // The hierarchy line of each name without case; the first line of a name wins.
    const QStringList& names = GenreHierarchyNames();
    const QLocale locale;
    QHash<QString, qsizetype> lineOfName;
    for (qsizetype i = 0; i < names.size(); ++i)
        lineOfName.insert(locale.toUpper(names[i]), std::min(lineOfName.value(locale.toUpper(names[i]), i), i));
    // Items share a few genres: each one is looked up once (a case mapping costs more than
    // the hash of the text).
    QHash<QString, QString> treeOfGenre;
    for (const TDBFieldID id : items) {
        const QString genre = FDB.Genre(id);
        auto known = treeOfGenre.constFind(genre);
        if (known == treeOfGenre.constEnd()) {
            const auto found = lineOfName.constFind(locale.toUpper(genre.trimmed()));
            QString tree = found == lineOfName.constEnd() ? QString() : GenreHierarchy().at(*found);
            // A genre without a line, or with an empty one, stands as its own hierarchy. The key
            // is the untrimmed text, so spellings differing in blanks are looked up separately.
            known = treeOfGenre.insert(genre, tree.isEmpty() ? genre : tree);
        }
        Write(fkxGenreTree, id, *known);
    }
}

void TAutoFill::Languages(const TDBFieldIDList& items)
{
    // Letter by letter, so the title and the artist are looked at without joining them.
    for (const TDBFieldID id : items) {
        // The title where the item keeps it, not a copy: filling the language changes no
        // string of the item.
        const QStringView kept = id->Str(dsTitle);
        // Borrows the item's characters without owning them, so it must not be used once the
        // title's storage changes; its last use comes before the write.
        const QString title = QString::fromRawData(reinterpret_cast<const QChar*>(kept.utf16()), kept.size());
        const QString artist = FDB.Artist(id);
        if (title.isEmpty() && artist.isEmpty())
            continue;
        // One Cyrillic letter in either text decides; a title such as "1979" by an artist in Latin
        // letters counts as English.
        const bool russian = ContainsCyrillic(title) || ContainsCyrillic(artist);
        Write(fkxLang, id, russian ? QStringLiteral("Русский") : QStringLiteral("Английский"));
    }
}

} // namespace

void AutoFillFields(TKXDataBase& db, const TFieldSet& fields, const TDBFieldIDList& aItems,
                    const TKXDataBase::TProgressEvent&, TKXDBUndoList* undoList, bool keepExistValues,
                    bool removeSpaces)
{
    TAutoFill fill(db, fields, undoList, keepExistValues, removeSpaces);
    db.BeginUpdate();
    try {
        // Any one of the three fields starts the whole grouping, and the pass asks again before
        // each write.
        if (fill.Asked(fkxAlbumArtist) || fill.Asked(fkxFullAlbumName) || fill.Asked(fkxAlbumType))
            fill.Albums(aItems);
        if (fill.Asked(fkxGenreTree))
            fill.GenreTrees(aItems);
        if (fill.Asked(fkxLang))
            fill.Languages(aItems);
    } catch (...) {
        db.EndUpdate();
        throw;
    }
    db.EndUpdate();
}
