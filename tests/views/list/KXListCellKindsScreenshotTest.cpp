/*
 * Builds one list whose rows and columns together show the different cell states, then saves a
 * picture of it. The songs get their fields first, next the play list and the view are set up, and
 * only after the window is exposed are rows selected and the pointer placed. Two checks before the
 * picture make sure that the hot rating strip and the now-playing row are really in it.
 */
#include "views/list/KXList.h"

#include "ListTestSupport.h"
#include "Screenshot.h"

#include "views/list/KXListCellControls.h"
#include "views/list/KXListImages.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A play list with every kind of cell: rating strips (one hot under the pointer), user flags,
// Hiden and NL boxes, the now-playing row, a record whose file is missing, selected rows,
// album groups and the found text highlighted, also in a title cut by the ellipsis.
TEST(ListScreenshotTest, EveryCellKind)
{
    QTemporaryDir dir;
    auto document = NewListDocument(dir);
    TKXDataBase& db = document->DataBase();
    const std::vector<TSong> songs{{"Кино", "Звезда по имени Солнце", 255},
                                   {"Кино", "Группа крови", 204},
                                   {"Кино", "Кукушка", 153},
                                   {"ДДТ", "Осень — что такое осень, это небо, плачущее небо под ногами", 230},
                                   {"ДДТ", "Родина", 128},
                                   {"Аквариум", "Город золотой", 77},
                                   {"Аквариум", "Поезд в огне", 0},
                                   {"Наутилус Помпилиус", "Прогулки по воде", 179},
                                   {"Наутилус Помпилиус", "Крылья", 26},
                                   {"Земфира", "Хочешь?", 102},
                                   {"Сплин", "Выхода нет", 51},
                                   {"Сплин", "Романс", 230}};
    const TDBFieldIDList ids = AddSongs(db, songs);
    // One album for each song, in the same order, since the loop below reads both by the same
    // index. Equal neighbours make the groups: rows 1 and 2, 3 and 4, 5 and 6, 7 and 8, 10 and 11.
    const QStringList albums{"Звезда по имени Солнце", "Группа крови", "Группа крови", "Это всё...", "Это всё...",
                             "Равноденствие", "Равноденствие", "Крылья", "Крылья", "Земфира", "Гранатовый альбом",
                             "Гранатовый альбом"};
    db.BeginUpdate();
    for (size_t i = 0; i < ids.size(); ++i) {
        db.SetAlbum(ids[i], albums[int(i)]);
        db.SetTime(ids[i], 180 + int(i) * 17);
        db.SetFileSize(ids[i], uint32_t(4200000 + i * 611000));
        db.SetBitRate(ids[i], int16_t(i % 2 ? 192 : 320));
        // The different steps mix the states across rows: flags on 0, 3, 6 and 9, Hiden on 1, 5
        // and 9, NL on 2 and 7. Row 9 therefore has both a flag and Hiden.
        db.SetUserFlag(ids[i], i % 3 == 0);
        db.SetHiden(ids[i], i % 4 == 1);
        db.ChangeFieldValue(fkxNL, ids[i], i % 5 == 2 ? "1" : "0");
    }
    db.EndUpdate();
    db.SetBrokenLink(ids[6], true);

    TCustomDBPlayList playList(&db, idumDelete, nullptr, ids);
    playList.SetName("Русский рок");
    TKXList list(document.get());
    // The widths add up to 960, so all eight columns fit into the 1130 pixels set below.
    list.SetColumnSet({{fkxArtist, 170}, {fkxTitle, 260}, {fkxAlbum, 190}, {fkxTime, 70}, {fkxRate, 110},
                       {fkxUserFlag, 50}, {fkxHiden, 60}, {fkxNL, 50}});
    list.NowPlayingIndex = [] { return 4; };
    // The player's list and the shown list are the same object, so entry 4 of the player is row 4
    // here.
    list.PlayerPlayList = [&] { return &playList; };
    list.resize(1130, 330);
    list.SetItems(ids, kxlkPlayList, &playList, "Русский рок");
    // The word occurs twice in the long title of row 3, which is too long for its column.
    list.HighLightOptions()->SetHighLightText("небо");
    list.HighLightOptions()->SetNeedHighLight(true);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.selectionModel()->select(list.Model().index(8, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear adds row 9 to row 8, so the picture has two selected rows, one of them
    // current.
    list.selectionModel()->setCurrentIndex(list.Model().index(9, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QRect rate = list.visualRect(list.Model().index(7, 4));
    const QRect strip = CenteredControlRect(rate, ListRateChecked().width());
    // Column 4 is the rating. Seven tenths along the strip of row 7 keeps the pointer well inside
    // it and away from the selected rows.
    QTest::mouseMove(list.viewport(), QPoint(strip.left() + strip.width() * 7 / 10, rate.center().y()));
    EXPECT_TRUE(list.HotState().FMouseInRateControl);
    EXPECT_TRUE(list.IsNowPlayingRow(list.Model().index(4, 0)));
    SaveScreenshot(list, "CatalogueListCellKinds");
}

} // namespace
