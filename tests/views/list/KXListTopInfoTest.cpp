/*
 * Checks the info strip of a song list: its status text, its small toolbar, and the space it takes
 * above the header. SetUp fills a three-row list from a temporary document and shows it, because
 * the tests read real geometry and send mouse events. The tests then change the selection, title,
 * record values, work mode or view type through the list, and read the result back from the strip,
 * the toolbar or the header. The texts are read straight after each change, without running the
 * event loop, so the strip has to be current when the call returns.
 */
#include "views/list/KXList.h"

#include "ListTestSupport.h"

#include "views/list/KXListMiniTool.h"
#include "views/list/KXListTopInfoLine.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ListTopInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = NewListDocument(dir);
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце"}, {"ДДТ", "Осень"}, {"Аквариум", "Город золотой"}});
        TKXMultiQueryParam query;
        for (size_t i = 0; i < ids.size(); ++i) {
            // Sizes become 1, 2 and 3 MiB and times 60, 120 and 180, so totals over different
            // selections differ.
            db().SetFileSize(ids[i], uint32_t(1048576 * (i + 1)));
            db().SetTime(ids[i], 60 * int(i + 1));
        }
        list = std::make_unique<TKXList>(document.get());
        list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 200}});
        list->resize(900, 300);
        list->SetItems(ids, kxlkFound, nullptr, "Результаты");
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    TKXDataBase& db() { return document->DataBase(); }
    void Select(int row)
    {
        // Adds the row to the selection without clearing it: Select(0) followed by Select(2)
        // leaves two rows selected.
        list->selectionModel()->select(list->Model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members are destroyed in reverse order: the list goes before the document it was given as a
    // raw pointer, and the document before its directory.
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<TKXList> list;
};

TEST_F(ListTopInfoTest, TheStatusCountsAllRowsAndFollowsTheSelectionAtOnce)
{
    const QString head = FieldCaption(kxlkFound) + " - \"Результаты\": файлов - ";
    EXPECT_TRUE(list->TopInfoLineText().startsWith(head + "0 из 3")) << list->TopInfoLineText().toStdString();
    Select(0);
    Select(2);
    EXPECT_TRUE(list->TopInfoLineText().startsWith(head + "2 из 3")) << list->TopInfoLineText().toStdString();
    // Two line breaks mean a hint of three lines.
    EXPECT_EQ(list->AdvHintText().count("\r\n"), 2);
    list->SetItems({}, kxlkFound, nullptr, "Пусто");
    EXPECT_TRUE(list->TopInfoLineText().isEmpty());
    EXPECT_FALSE(list->MiniToolbar().Items(0)->Enabled()); // no rows: nothing to show
}

TEST_F(ListTopInfoTest, TheStatusKeptForTheRowsMatchesTheFormattersText)
{
    // Titles that hold template characters, and a change of the rows' values.
    for (const QString title : {QStringLiteral("AC/DC"), QStringLiteral("100% &7 %1"), QStringLiteral("Кино")}) {
        list->SetItems(ids, kxlkFound, nullptr, title);
        Select(1);
        // The expected text is formatted afresh from the same ids and current selection, so a text
        // left over from the previous title would not match.
        const QString expected = ListStatusText(db(), ids, list->SelectedItems(), ListStatusTemplate, title,
                                                FieldCaption(kxlkFound));
        EXPECT_EQ(list->TopInfoLineText(), expected);
        EXPECT_EQ(list->AdvHintText(), ListStatusText(db(), ids, list->SelectedItems(), ListHintTemplate, title,
                                                      FieldCaption(kxlkFound)));
    }
    // The list is not refilled here: the change of the first row's time must reach the kept status
    // by itself, under the last title of the loop.
    db().BeginUpdate();
    db().SetTime(ids[0], 3600);
    db().EndUpdate();
    EXPECT_EQ(list->TopInfoLineText(), ListStatusText(db(), ids, list->SelectedItems(), ListStatusTemplate, "Кино",
                                                      FieldCaption(kxlkFound)));
}

TEST_F(ListTopInfoTest, TheStripLiesAboveTheHeaderAndHidingItGivesTheRowsItsHeight)
{
    const int strip = list->TopInfoLineHeight();
    ASSERT_GT(strip, 4);
    // QRect::bottom() is top + height - 1, so one is added to get the first pixel row below the
    // strip.
    EXPECT_EQ(list->TopInfoLine()->geometry().bottom() + 1, list->header()->geometry().top());
    EXPECT_EQ(list->MiniToolbar().Count(), 4);
    // Measured while the strip still shows, as the base for the height the rows gain.
    const int viewportHeight = list->viewport()->height();
    list->SetShowTopInfoLine(false);
    list->SetItems(ids, kxlkFound, nullptr, "Результаты");
    EXPECT_EQ(list->MiniToolbar().Count(), 0);
    EXPECT_EQ(list->viewport()->height(), viewportHeight + strip);
    EXPECT_FALSE(list->TopInfoLine()->isVisible());
}

TEST_F(ListTopInfoTest, AHotButtonShowsItsHintAndTheModeButtonSwitchesEditing)
{
    TKXListTopInfoLine* strip = list->TopInfoLine();
    const QRect mode = list->MiniToolbar().GetButtonRect(2);
    QTest::mouseMove(strip, mode.center());
    EXPECT_EQ(strip->ShownText(), "Разрешить редактирование списка (F2)");
    // Enabled reports that editing is on, not that the button can be clicked: the click below
    // works while it is false.
    EXPECT_FALSE(list->MiniToolbar().Items(2)->Enabled());
    QTest::mouseClick(strip, Qt::LeftButton, {}, mode.center());
    EXPECT_EQ(list->WorkMode(), wmEditor);
    EXPECT_TRUE(list->MiniToolbar().Items(2)->Enabled());
}

TEST_F(ListTopInfoTest, TheInfoButtonCallsThePropertiesHook)
{
    TKXList* shown = nullptr;
    // The hook is static and captures a local by reference, so it is reset before this test ends;
    // otherwise a later click would write to a dead variable.
    TKXList::ListPropertiesHook = [&](QWidget*, TKXList* of) { shown = of; };
    const QRect info = list->MiniToolbar().GetButtonRect(0);
    QTest::mouseClick(list->TopInfoLine(), Qt::LeftButton, {}, info.center());
    TKXList::ListPropertiesHook = nullptr;
    EXPECT_EQ(shown, list.get());
}

TEST_F(ListTopInfoTest, TheAlbumViewShowsItsPlaceholderAndBackKeepsTheRows)
{
    // A highlight text and editor mode are set first, so that the switch to albums has something
    // to reset.
    list->HighLightOptions()->SetHighLightText("кино");
    list->SetWorkMode(wmEditor);
    list->SetViewType(tvtAlbums);
    ASSERT_NE(list->AlbumViewPlaceholder(), nullptr);
    EXPECT_TRUE(list->AlbumViewPlaceholder()->isVisible());
    EXPECT_TRUE(list->header()->isHidden());
    EXPECT_EQ(list->WorkMode(), wmPlayList);
    EXPECT_TRUE(list->HighLightOptions()->HighLightText().isEmpty());
    list->SetViewType(tvtList);
    EXPECT_EQ(list->AlbumViewPlaceholder(), nullptr);
    EXPECT_FALSE(list->header()->isHidden());
    EXPECT_EQ(list->Items(), ids);
}

} // namespace
