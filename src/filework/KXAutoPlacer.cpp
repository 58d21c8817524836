/*
 * Turns a list of item ids into a plan of destination paths. Exec clears the previous plan and
 * runs one of two passes, which split the items into artist and album groups with
 * TKXDBItemsCollecror and hand each group and its folder names to Place. Place builds the paths
 * and adds them to FPlanned, which stays sorted without case across all groups, so a clash is
 * found even between items placed by different steps. Exec finally copies FPlanned into the two
 * public lists.
 */
#include "filework/KXAutoPlacer.h"

#include "browse/KXDBItemsCollecror.h"
#include "catalogue/KXDataBase.h"
#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"
#include "util/BroxTextUtils.h"
#include "util/KXUpdateScope.h"

#include <QSet>

#include <algorithm>

namespace {

// Either slash ends the folder part, whichever comes last: "C:\a/b.mp3" gives "b.mp3". With no
// slash both searches return -1 and the whole text is kept.
QString StoredFileName(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
}

// FPlanned is ordered by this comparison, so every search and insertion has to use it.
bool LessWithoutCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

// Surrounding blanks are ignored in the dot test but kept in the result: " .. " becomes " __ ",
// while "a.." is left alone. An empty name stays empty.
QString TPlacer::SafeName(const QString& name) const
{
    QString safe = ReplaceInvalidFileChars(name, QStringLiteral("_"));
    // "." and ".." would name the folder itself or its parent.
    if (!safe.isEmpty() && safe.trimmed().count(QLatin1Char('.')) == safe.trimmed().size())
        safe.replace(QLatin1Char('.'), QLatin1Char('_'));
    return safe;
}

bool TPlacer::Planned(const QString& path) const
{
    // The lower bound is the first entry not less than path, so it is the only one that needs an
    // equality test.
    const auto at = std::lower_bound(FPlanned.begin(), FPlanned.end(), path,
                                     [](const TPlanned& p, const QString& s) { return LessWithoutCase(p.Path, s); });
    return at != FPlanned.end() && at->Path.compare(path, Qt::CaseInsensitive) == 0;
}

void TPlacer::Progress()
{
    if (OnProgress)
        OnProgress(this);
}

void TPlacer::Place(const TDBFieldIDList& items, const QStringList& folderNames)
{
    QString folder = AddBackslash(Root);
    for (const QString& name : folderNames)
        folder += AddBackslash(SafeName(OnFolderNameProcess ? OnFolderNameProcess(name) : name));
    // Set before the loop so that OnGetFileName can already read the folder through FufelString.
    MakeRoot = folder;
    for (const TDBFieldID id : items) {
        QString name = StoredFileName(Fdb->FilePath(id));
        if (OnGetFileName)
            OnGetFileName(this, name, id);
        // Cleaned after the handler has run, so a backslash that it puts into the name becomes "_"
        // and not another folder level.
        name = SafeName(name);
        if (name.isEmpty())
            name = QStringLiteral("filename");
        // A dot in first place starts no extension: ".mp3" is all base, while "a.b.mp3" splits
        // into "a.b" and ".mp3".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? name.left(dot) : name;
        const QString ext = dot > 0 ? name.mid(dot) : QString();
        // The whole path is compared, so equal names in different folders do not clash. The third
        // "song.mp3" of a folder finds "song.mp3" and "song_(2).mp3" taken and becomes
        // "song_(3).mp3". Only the plan is consulted, not the disk.
        QString path = folder + name;
        for (int counter = 2; Planned(path); ++counter)
            path = folder + base + QStringLiteral("_(%1)").arg(counter) + ext;
        const auto at = std::lower_bound(FPlanned.begin(), FPlanned.end(), path,
                                         [](const TPlanned& p, const QString& s) { return LessWithoutCase(p.Path, s); });
        FPlanned.insert(at, TPlanned{path, id});
    }
}

void TPlacer::PlaceArtistsFirst()
{
    TKXDBItemsCollecror artists(*Fdb);
    artists.OnProgress = [this](int32_t, int32_t) { Progress(); };
    artists.Execute(FFileList, fkxArtist, ArtistLimit, false);
    // A copy, because the items of artist groups without a title are added to it below.
    TDBFieldIDList rest = artists.Other()->Data;
    for (int32_t i = 0; i < artists.Count(); ++i) {
        const TCollectorItem& artist = *artists.GetItem(i);
        // Without a title there is no folder name, so these items are grouped by album under
        // OtherDirName instead.
        if (artist.Title.isEmpty()) {
            IDListAppend(rest, artist.Data);
            continue;
        }
        TKXDBItemsCollecror albums(*Fdb);
        albums.Execute(artist.Data, fkxAlbum, AlbumLimit, false);
        for (int32_t j = 0; j < albums.Count(); ++j)
            Place(albums.GetItem(j)->Data, {artist.Title, albums.GetItem(j)->Title});
        // Items in no album group of this artist lie directly in the artist's folder.
        Place(albums.Other()->Data, {artist.Title});
    }
    TKXDBItemsCollecror albums(*Fdb);
    albums.Execute(rest, fkxAlbum, AlbumLimit, false);
    for (int32_t j = 0; j < albums.Count(); ++j)
        Place(albums.GetItem(j)->Data, {OtherDirName, albums.GetItem(j)->Title});
    Place(albums.Other()->Data, {OtherDirName});
}

void TPlacer::PlaceAlbumsFirst()
{
    TKXDBItemsCollecror albums(*Fdb);
    albums.OnProgress = [this](int32_t, int32_t) { Progress(); };
    albums.Execute(FFileList, fkxAlbum, AlbumLimit, false);
    TDBFieldIDList rest = albums.Other()->Data;
    QSet<QString> artistsWithFolders; // upper case
    for (int32_t i = 0; i < albums.Count(); ++i) {
        const TCollectorItem& album = *albums.GetItem(i);
        TKXDBItemsCollecror artists(*Fdb);
        artists.Execute(album.Data, fkxArtist, ArtistLimit, false);
        TDBFieldIDList leftovers = artists.Other()->Data;
        // Taken before the loop, since leftovers grows inside it and the test below must not
        // depend on the order of the artists. With 3 ungrouped items an artist needs at least 6
        // items for a folder of its own; one with 5 joins the leftovers.
        const size_t otherCount = leftovers.size();
        for (int32_t j = 0; j < artists.Count(); ++j) {
            const TCollectorItem& artist = *artists.GetItem(j);
            if (artist.Data.size() >= 2 * otherCount && !artist.Title.isEmpty()) {
                Place(artist.Data, {artist.Title, album.Title});
                artistsWithFolders.insert(artist.Title.toUpper());
            } else {
                IDListAppend(leftovers, artist.Data);
            }
        }
        // With an AlbumLimit of 5, five leftovers stay together as an album under OtherDirName,
        // while four go to rest and are regrouped by artist.
        if (int32_t(leftovers.size()) >= AlbumLimit && !album.Title.isEmpty())
            Place(leftovers, {OtherDirName, album.Title});
        else
            IDListAppend(rest, leftovers);
    }
    TKXDBItemsCollecror artists(*Fdb);
    artists.Execute(rest, fkxArtist, ArtistLimit, false);
    for (int32_t j = 0; j < artists.Count(); ++j) {
        const TCollectorItem& artist = *artists.GetItem(j);
        Place(artist.Data, {artist.Title.isEmpty() ? OtherDirName : artist.Title});
    }
    // A stray item joins its artist's folder only if that artist already got one for an album;
    // otherwise it goes to OtherDirName.
    for (const TDBFieldID id : artists.Other()->Data) {
        const QString artist = Fdb->FieldAsString(fkxArtist, id, true);
        Place({id}, {artistsWithFolders.contains(artist.toUpper()) ? artist : OtherDirName});
    }
}

void TPlacer::Exec(TKXDataBase& adb, const TDBFieldIDList& ids)
{
    Fdb = &adb;
    TKXUpdateScope batch(adb);
    // Paths left from an earlier run would count as taken and give needless "_(2)" names.
    FPlanned.clear();
    FNewFileNames.clear();
    FNewFileList.clear();
    FFileList = ids;
    if (ArtistPrefere)
        PlaceArtistsFirst();
    else
        PlaceAlbumsFirst();
    FRootDriveType = PathDriveType(Root);
    // Both lists are filled in the same pass, so an index names the same item in each.
    for (const TPlanned& planned : FPlanned) {
        FNewFileNames.append(planned.Path);
        FNewFileList.push_back(planned.ID);
    }
}
