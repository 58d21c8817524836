/*
 * Drives a shown song list with simulated mouse and keyboard input and checks what reaches the
 * database, the player callbacks and other lists. Clicks on the control cells write ratings, flags
 * and the Hiden field straight to the record under the pointer, provided the list is in play list
 * mode. Player actions leave the list through callbacks that the tests fill with counters or
 * recorders. A separate test covers the tints taken from the profile colours, which all lists
 * share.
 */
#include "views/list/KXList.h"

#include "ListTestSupport.h"

#include "controls/RateTrackbar.h"
#include "views/list/KXListCellControls.h"
#include "views/list/KXListImages.h"
#include "views/list/KXProfileColors.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown list of five songs with an artist column and the four control columns.
class ListCellControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = NewListDocument(dir);
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце", 51},
                              {"ДДТ", "Осень", 102},
                              {"Аквариум", "Город золотой", 0},
                              {"Кино", "Группа крови", 204},
                              {"Ария", "Беспечный ангел", 255}});
        list = std::make_unique<TKXList>(document.get());
        list->SetColumnSet({{fkxArtist, 120}, {fkxRate, 120}, {fkxUserFlag, 60}, {fkxHiden, 60}});
        list->resize(600, 300);
        list->SetItems(ids, kxlkAll, nullptr, "Все");
        list->show();
        // Cell rectangles and mouse events need a window that is laid out and on screen, so no
        // test body runs before this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    TKXDataBase& db() { return document->DataBase(); }
    QRect Cell(int row, int column) { return list->visualRect(list->Model().index(row, column)); }
    // The strip is centred in the rating cell and is as wide as its image, so click positions must
    // be counted from the strip's edge and not from the cell's.
    QRect Strip(int row) { return CenteredControlRect(Cell(row, 1), ListRateChecked().width()); }
    void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = {})
    {
        // The pointer is moved there ahead of the press, as with a real mouse, so the list can
        // notice which control it is over.
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
    }

    // Members are destroyed in reverse order: the list goes before the document it was built on,
    // and the document before its directory.
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<TKXList> list;
};

TEST_F(ListCellControlsTest, RatingStripClicksGiveZeroAtTheLeftAndFullAtTheRight)
{
    const int width = ListRateChecked().width();
    // With a very narrow image the sample positions would fall together and the cases would prove
    // little.
    ASSERT_GT(width, 20);
    struct TCase { int X; uint8_t Rate; };
    // The two ends have fixed results, 0 and 255. The positions between are compared with
    // RatioToRate, so a click must store exactly what that function gives for its distance from
    // the strip's left edge.
    const TCase cases[] = {{0, 0}, {width, 255}, {width / 2, RatioToRate(width / 2, width)}, {width / 10 + 1, RatioToRate(width / 10 + 1, width)}};
    for (const TCase& c : cases) {
        Click(QPoint(Strip(2).left() + c.X, Cell(2, 1).center().y()));
        EXPECT_EQ(db().Rate(ids[2]), c.Rate) << c.X;
    }
    // Keeps the comparison above honest: a RatioToRate that returned only 0 or 255 would pass
    // there but fail here.
    EXPECT_GT(RatioToRate(width / 2, width), 0);
    EXPECT_LT(RatioToRate(width / 2, width), 255);
    // Only the clicked record changed.
    EXPECT_EQ(db().Rate(ids[1]), 102);
    EXPECT_EQ(db().Rate(ids[3]), 204);
}

TEST_F(ListCellControlsTest, ARatingClickIsAnUndoStep)
{
    // The right end turns 51 into 255, so undo has a visible value to bring back. The row count is
    // checked as well, because undoing a rating must not touch the rows.
    Click(QPoint(Strip(0).right(), Cell(0, 1).center().y()));
    EXPECT_EQ(db().Rate(ids[0]), 255);
    ASSERT_TRUE(list->cbCanUndo());
    list->cbUndo();
    EXPECT_EQ(db().Rate(ids[0]), 51);
    EXPECT_EQ(list->GetItemsCount(), 5);
}

TEST_F(ListCellControlsTest, BesideTheStripAClickChangesNothing)
{
    // Two pixels inside the 120 pixel cell lies left of the centred strip. The rating stays 102
    // and no undo step appears.
    Click(QPoint(Cell(1, 1).left() + 2, Cell(1, 1).center().y()));
    EXPECT_EQ(db().Rate(ids[1]), 102);
    EXPECT_FALSE(list->cbCanUndo());
}

TEST_F(ListCellControlsTest, TheFlagMarkTogglesAndTheHidenBoxWritesOneOrZero)
{
    const QPoint flag = Cell(3, 2).center();
    Click(flag);
    EXPECT_TRUE(db().UserFlag(ids[3]));
    Click(flag);
    EXPECT_FALSE(db().UserFlag(ids[3]));

    const QPoint box = Cell(4, 3).center();
    Click(box);
    // Read through the text form of the field, since the box has to store "1" and then "0", not an
    // empty value, when it is cleared.
    EXPECT_EQ(db().FieldAsString(fkxHiden, ids[4], true), "1");
    Click(box);
    EXPECT_EQ(db().FieldAsString(fkxHiden, ids[4], true), "0");
}

TEST_F(ListCellControlsTest, InEditorModeTheCellsTakeNoControlClicks)
{
    list->SetWorkMode(wmEditor);
    // The same spot would give 255 in play list mode. Record 2 starts at 0, so a stray write would
    // show.
    Click(QPoint(Strip(2).right(), Cell(2, 1).center().y()));
    EXPECT_EQ(db().Rate(ids[2]), 0);
}

TEST_F(ListCellControlsTest, KeysSwitchModesAndSeekOnlyInPlayListMode)
{
    int back = 0, forward = 0;
    list->SeekBack = [&] { ++back; };
    list->SeekForward = [&] { ++forward; };
    // Set up only for the end of the test, where Escape must leave the text empty.
    list->HighLightOptions()->SetHighLightText("кино");
    QTest::keyClick(list.get(), Qt::Key_Left);
    QTest::keyClick(list.get(), Qt::Key_Right);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(forward, 1);
    QTest::keyClick(list.get(), Qt::Key_F2);
    EXPECT_EQ(list->WorkMode(), wmEditor);
    QTest::keyClick(list.get(), Qt::Key_Left); // moves between cells instead
    EXPECT_EQ(back, 1);
    QTest::keyClick(list.get(), Qt::Key_Escape);
    // A single Escape both returns to play list mode and clears the highlighted text.
    EXPECT_EQ(list->WorkMode(), wmPlayList);
    EXPECT_TRUE(list->HighLightOptions()->HighLightText().isEmpty());
}

TEST_F(ListCellControlsTest, DoubleClickPlaysTheRowsAndShowsThePlayersList)
{
    TCustomDBPlayList playerList(&db(), idumDelete, nullptr, {});
    playerList.SetName("Сейчас играет");
    TDBFieldIDList played;
    int from = -1;
    list->CanUsePlayer = [] { return true; };
    list->PlayerPlayList = [&] { return &playerList; };
    list->PlayItems = [&](const TDBFieldIDList& items, int index) {
        played = items;
        from = index;
        playerList.SetItems(items);
    };
    // Starting from a search result gives OldItemType something to remember once the view turns
    // into a play list.
    list->SetItems(ids, kxlkFound, nullptr, "Результаты");
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, Cell(3, 0).center());
    // All the shown rows go to the player, with the index of the clicked one, and only that record
    // counts as accessed.
    EXPECT_EQ(played, ids);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(db().AccesCount(ids[3]), 1);
    EXPECT_EQ(list->ItemType(), kxlkPlayList);
    EXPECT_EQ(list->OldItemType(), kxlkFound);
    EXPECT_EQ(list->Data(), &playerList);
}

TEST_F(ListCellControlsTest, AnUnusablePlayerIgnoresDoubleClicks)
{
    int plays = 0;
    list->CanUsePlayer = [] { return false; };
    list->PlayItems = [&](const TDBFieldIDList&, int) { ++plays; };
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, Cell(1, 0).center());
    EXPECT_EQ(plays, 0);
    // A refused double click must not raise the access count either.
    EXPECT_EQ(db().AccesCount(ids[1]), 0);
}

TEST_F(ListCellControlsTest, AltClickOnAnArtistListsTheSameArtistInTheRedirectList)
{
    TKXList redirect(document.get());
    list->InternalSerchRedirect = &redirect;
    const QPoint artist(Cell(0, 0).left() + 5, Cell(0, 0).center().y());
    QTest::mouseMove(list->viewport(), artist);
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::AltModifier, artist);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::AltModifier, artist);
    // Records 0 and 3 are the ones by Кино. The result goes to the redirect list, titled with the
    // artist and focused on the clicked song.
    EXPECT_EQ(redirect.Items(), (TDBFieldIDList{ids[0], ids[3]}));
    EXPECT_EQ(redirect.ItemType(), kxlkFound);
    EXPECT_EQ(redirect.Title(), "Кино");
    EXPECT_EQ(redirect.GetFocusedID(), ids[0]);
    EXPECT_EQ(list->GetItemsCount(), 5); // keeps its own rows
}

} // namespace

namespace {

TEST(ListColorsTest, AProfileChangeGivesTheGroupAndNowPlayingTints)
{
    QTemporaryDir dir;
    auto document = NewListDocument(dir);
    TKXList list(document.get());
    // The profile colours are shared by the whole process, so the old set is kept and put back at
    // the end; otherwise later tests would draw with these.
    const TKXProfileColors before = ListProfileColors();
    TKXProfileColors colors = before;
    colors.clKXGroupHightLight = QColor(0x10, 0x20, 0x30);
    colors.clKXPlayningBackGround = QColor(0x40, 0x50, 0x60);
    // The list already exists at this point, so the checks show that it follows a change and does
    // not keep the colours it was created with.
    SetListProfileColors(colors);
    EXPECT_EQ(list.HighLightGroupColor(), colors.clKXGroupHightLight);
    EXPECT_EQ(list.NPHighLightColor(), colors.clKXPlayningBackGround);
    SetListProfileColors(before);
}

} // namespace
