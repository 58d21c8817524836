#pragma once
// A small catalogue of songs with Cyrillic artists and titles, shared by the model tests.

#include "catalogue/KXDataBase.h"

#include <QString>

#include <vector>

struct TSong
{
    QString Artist;
    QString Title;
    uint8_t Rate = 0;
};

// Adds one item per song under C:\Музыка, in the order given; returns their IDs in that order.
inline TDBFieldIDList AddSongs(TKXDataBase& db, const std::vector<TSong>& songs)
{
    TDBFieldIDList ids;
    TKXMultiQueryParam query;
    db.BeginUpdate();
    for (size_t i = 0; i < songs.size(); ++i) {
        const TDBFieldID id = db.AddFile(QStringLiteral("C:\\Музыка\\%1 - %2.mp3").arg(i, 3, 10, QChar('0')).arg(songs[i].Title), query);
        db.SetArtist(id, songs[i].Artist);
        db.SetTitle(id, songs[i].Title);
        db.SetRate(id, songs[i].Rate);
        ids.push_back(id);
    }
    db.EndUpdate();
    return ids;
}
