/*
 * Answers questions about a field from fixed tables, where a field not listed gets the default
 * branch, and finds file type icons through a cache that lasts as long as the process.
 */
#include "views/list/KXListColumnSet.h"

#include "views/list/KXListImages.h"

#include "controls/SysImg.h"

#include <QHash>

TKXListColumns DefaultListColumnSet()
{
    return {{fkxArtist, 120}, {fkxTitle, 120},   {fkxTrack, 30},     {fkxTime, 40},     {fkxAlbum, 120},
            {fkxDate, 50},    {fkxRate, 100},    {fkxGenre, 120},    {fkxComment, 150}, {fkxFileSize, 50},
            {fkxBitRate, 50}, {fkxFileType, 60}, {fkxFilePath, 200}};
}

Qt::Alignment ListColumnAlignment(int32_t field)
{
    switch (field) {
    case fkxRate: case fkxDate: case fkxUserFlag: case fkxHiden: case fkxNL:
        return Qt::AlignHCenter;
    case fkxPlayCount: case fkxPlayListEntryCnt: case fkxLastChangeListTime: case fkxLastPlayedTime:
    case fkxAddedTime: case fkxFileSize:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

bool IsMultiLineField(int32_t field)
{
    switch (field) {
    case fkxCUESheet: case fkxLirics: case fkxTrackList: case fkxComment: case fkxGenreComment:
    case fkxAlbumComment: case fkxArtistComment: case fkxArtistSub: case fkxArtistSubOld: case fkxArtistSame:
    case fkxArtistAlbums: case fkxAdditional2:
        return true;
    default:
        return false;
    }
}

int FileTypeImageIndex(const QString& extension)
{
    static QHash<QString, int> cache;
    // The image list is asked about a made-up file name, so "MP3" becomes "xxx.mp3". Lower case
    // lets all spellings of an extension share one entry.
    const QString key = QStringLiteral("xxx.") + extension.toLower();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // Cue parts take their fixed index without asking the image list. Whatever index results is
    // cached, so a type is not looked up again.
    const int index = key == QStringLiteral("xxx.cuepart") ? CuePartImageIndex
                                                           : ListSystemImages().ImageIndexOf(key, true);
    cache.insert(key, index);
    return index;
}
