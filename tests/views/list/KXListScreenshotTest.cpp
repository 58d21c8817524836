/*
 * Builds a catalogue of a thousand songs, shows it in a list sorted by album and saves a picture
 * of the result. Each value is computed from the song number, so every run gives the same content.
 * The picture is saved without being compared; the checks cover only the added records, the
 * finished sort and the row count.
 */
#include "views/list/KXList.h"

#include "ListTestSupport.h"
#include "Screenshot.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

// A thousand songs of Russian artists, sorted by album with every other album tinted.
TEST(ListScreenshotTest, AThousandSongsSortedByAlbum)
{
    const QStringList artists{"Кино", "ДДТ", "Аквариум", "Наутилус Помпилиус", "Алиса", "Сплин", "Мумий Тролль",
                              "Земфира", "Агата Кристи", "Чайф", "Пикник", "Ария"};
    const QStringList words{"Звезда", "Осень", "Город", "Дождь", "Ветер", "Песня", "Небо", "Дорога", "Ночь", "Солнце",
                            "Река", "Зима", "Весна", "Свет", "Сон"};
    const QStringList genres{"Рок", "Поп", "Фолк", "Панк", "Блюз"};
    QTemporaryDir dir;
    auto document = NewListDocument(dir);
    TKXDataBase& db = document->DataBase();
    TKXMultiQueryParam query;
    db.BeginUpdate();
    for (int i = 0; i < 1000; ++i) {
        // Songs 0 to 999 give albums 0 to 83, the last with only four tracks.
        const int a = i / 12; // twelve tracks an album
        const QString artist = artists[a % artists.size()];
        // The first word repeats every 15 albums, and the second changes with each such block, so
        // no two albums share a name. Album 83 takes words 83 % 15 = 8 and (5 * 4 + 2) % 15 = 7:
        // "Ночь дорога".
        const QString album = QStringLiteral("%1 %2").arg(words[a % words.size()], words[(a / 15 * 4 + 2) % words.size()].toLower());
        const QString title = QStringLiteral("%1 и %2").arg(words[(i * 11 + a) % words.size()], words[(i * 13 + 5) % words.size()].toLower());
        // The song number, padded to four digits, keeps the paths distinct even where titles
        // repeat.
        const TDBFieldID id = db.AddFile(
            QStringLiteral("C:\\Музыка\\%1\\%2\\%3 %4.mp3").arg(artist, album).arg(i, 4, 10, QChar(u'0')).arg(title), query);
        ASSERT_NE(id, nullptr);
        db.SetArtist(id, artist);
        db.SetTitle(id, title);
        db.SetAlbum(id, album);
        db.SetTrack(id, QString::number(i % 12 + 1));
        db.SetGenre(id, genres[a % genres.size()]);
        db.SetDate(id, QString::number(1982 + a % 30));
        // Gives times from 150 to 349; the file sizes below stay between 3000000 and 7999999.
        db.SetTime(id, 150 + (i * 37) % 200);
        db.SetFileSize(id, uint32_t(3000000 + (i * 7919) % 5000000));
        db.SetBitRate(id, int16_t(i % 3 == 0 ? 320 : 192));
        db.SetRate(id, uint8_t((i * 51) % 256));
        if (i % 9 == 0)
            db.SetComment(id, "Концертная запись");
    }
    db.EndUpdate();

    TKXList list(document.get());
    list.resize(1500, 520);
    list.SetItems(db.AllItem(), kxlkAll, nullptr, "Полное содержимое базы данных");
    list.HeaderClick(4);
    // The sort finishes in the background, so a picture taken earlier could show the unsorted
    // rows.
    ASSERT_TRUE(WaitForFill(list));
    list.selectionModel()->select(list.Model().index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the focus without touching the selection made above.
    list.selectionModel()->setCurrentIndex(list.Model().index(3, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(list.GetItemsCount(), 1000);
    SaveScreenshot(list, "CatalogueList");
}

} // namespace
