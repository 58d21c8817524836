/*
 * Fills a new catalogue with items whose fields follow from their index by simple remainders,
 * calling fill for each one before the update ends.
 */
#include "NumberedCatalogue.h"

TKXDataBase* NewNumberedCatalogue(int itemCount, const std::function<void(TKXDataBase&, TDBFieldID, int)>& fill)
{
    auto* catalogue = new TKXDataBase;
    TKXMultiQueryParam query;
    catalogue->BeginUpdate();
    for (int i = 0; i < itemCount; ++i) {
        // As 300 divides 1200, each album has one artist: item 1500 gets album 300 and artist 0.
        const TDBFieldID id = catalogue->AddFile(QStringLiteral("C:\\Music\\Artist %1\\Album %2\\%3 - Song.mp3")
                                                     .arg(i % 300).arg(i % 1200).arg(i), query);
        catalogue->SetArtist(id, QStringLiteral("Исполнитель %1").arg(i % 300));
        catalogue->SetAlbum(id, QStringLiteral("Альбом %1").arg(i % 1200));
        catalogue->SetTitle(id, QStringLiteral("Песня номер %1").arg(i));
        catalogue->SetTime(id, 180 + i % 240);
        fill(*catalogue, id, i);
    }
    catalogue->EndUpdate();
    return catalogue;
}
