#pragma once
// The collection of the tree screenshots (300 Cyrillic songs: twelve artists, three albums of
// ten songs each) and a tree image list whose places hold the theme icons of the tree pages,
// their folders and their play lists.

#include "../../list/ListTestSupport.h"
#include "../TreeTestSupport.h"
#include "Screenshot.h"

#include "controls/KXIconTheme.h"
#include "controls/XPImageList.h"

#include <map>

inline std::unique_ptr<TKXDataSet> CollectionOfThreeHundredSongs(const QTemporaryDir& dir)
{
    const QStringList artists{"Кино", "ДДТ", "Аквариум", "Наутилус Помпилиус", "Алиса", "Сплин", "Мумий Тролль",
                              "Земфира", "Агата Кристи", "Чайф", "Пикник", "Ария"};
    const QStringList words{"Звезда", "Осень", "Город", "Дождь", "Ветер", "Песня", "Небо", "Дорога", "Ночь",
                            "Солнце", "Река", "Зима", "Весна", "Свет", "Сон"};
    auto document = NewListDocument(dir);
    TKXDataBase& db = document->DataBase();
    TKXMultiQueryParam query;
    db.BeginUpdate();
    for (int i = 0; i < 300; ++i) {
        const int a = i / 10; // ten songs an album, three albums an artist
        const QString artist = artists[(a / 3) % artists.size()];
        const QString album = QStringLiteral("%1 и %2").arg(words[a % words.size()], words[(a * 7 + 3) % words.size()].toLower());
        const QString title = QStringLiteral("%1 %2").arg(words[(i * 11) % words.size()], words[(i * 13 + 5) % words.size()].toLower());
        const TDBFieldID id = db.AddFile(
            QStringLiteral("C:\\Музыка\\%1\\%2\\%3 %4.mp3").arg(artist, album).arg(i % 10 + 1, 2, 10, QChar(u'0')).arg(title),
            query);
        db.SetArtist(id, artist);
        db.SetTitle(id, title);
        db.SetAlbum(id, album);
        db.SetTrack(id, QString::number(i % 10 + 1));
        db.SetDate(id, QString::number(1982 + a % 25));
        db.SetTime(id, 150 + (i * 37) % 200);
        db.SetFileSize(id, uint32_t(3000000 + (i * 7919) % 5000000));
        db.SetRate(id, uint8_t(a % 4 == 0 ? 0 : 100 + (a * 37) % 156));
    }
    db.EndUpdate();
    return document;
}

inline std::unique_ptr<TXPImageList> TreeIcons()
{
    UseProgramIconTheme();
    auto images = std::make_unique<TXPImageList>(16, 16);
    QStringList names{"view-media-artist", "media-optical-audio", "drive-harddisk", "folder", "folder-open",
                      "audio-x-generic"};
    // The places further on that the built-in pages, the play lists and the filters use.
    const std::map<int, QString> places{{14, "folder-root"}, {35, "view-media-playlist"}, {38, "folder-music"},
                                        {104, "view-filter"}, {144, "view-filter"}};
    while (names.size() < 145)
        names << (places.count(int(names.size())) ? places.at(int(names.size())) : QStringLiteral("folder"));
    images->AddThemeIcons(names);
    return images;
}

