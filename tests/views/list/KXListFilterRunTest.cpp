// The filter of a long list shows its first screenful at once and the rest between events;
// what it shows in the end is exactly the whole pass's result.
#include "ListTestSupport.h"

#include "views/list/KXListFilter.h"
#include "views/list/KXListFilterRun.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// Holds a list of 400 songs whose filter runs in small pieces, so that a test can act while a pass
// is still pending. Tests compare the rows shown in the end with Expected, which filters the same
// ids in one go.
class ListFilterRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ListFilterSetting() = TListFilterSetting{{fkxArtist}, fmoContains, false};
        // Both settings are reached by reference and shared by all lists in the process, so
        // TearDown puts the old values back for later tests.
        savedBlock = TKXListFilterRun::MaxBlock();
        savedSlice = TKXListFilterRun::StepSlice();
        TKXListFilterRun::MaxBlock() = 8; // a slice stops soon after the screenful is found
        document = NewListDocument(dir);
        const QStringList artists{"Кино", "ДДТ", "Аквариум", "Кинчев", "Ария", "Пикник"};
        std::vector<TSong> songs;
        // The index comes to i modulo 5: i = 7 gives 49 + 1 = 50, and 50 % 6 = 2, Аквариум. So "к"
        // fits three rows of five (240 in all), "и" four of five (320), and the matches are spread
        // evenly down to the end.
        for (int i = 0; i < 400; ++i)
            songs.push_back({artists[(i * 7 + i / 5) % artists.size()], QStringLiteral("Песня %1").arg(i)});
        ids = AddSongs(db(), songs);
        list = std::make_unique<TKXList>(document.get());
        list->SetColumnSet({{fkxArtist, 150}, {fkxTitle, 250}});
        // Size and visibility come before the rows, because the viewport's height decides how many
        // rows make a screenful.
        list->resize(500, 300);
        list->show();
        list->SetItems(ids, kxlkAll, nullptr, "Все");
        QApplication::processEvents();
    }
    void TearDown() override
    {
        TKXListFilterRun::MaxBlock() = savedBlock;
        TKXListFilterRun::StepSlice() = savedSlice;
    }

    TKXDataBase& db() { return document->DataBase(); }
    TDBFieldIDList Rows() const
    {
        TDBFieldIDList rows;
        for (int row = 0; row < list->Model().rowCount(); ++row)
            rows.push_back(list->Model().RowItem(row));
        return rows;
    }
    // What one whole pass of the text shows.
    TDBFieldIDList Expected(const QString& text)
    {
        // Uses the current shared settings and the fixture's ids, so a test that deletes records
        // has to take them out of ids before it calls this.
        const TKXListFilterPass pass(db(), text, ListFilterSetting(), {});
        const std::vector<char> shown = pass.Run(ids);
        TDBFieldIDList rows;
        for (size_t i = 0; i < ids.size(); ++i)
            if (shown[i])
                rows.push_back(ids[i]);
        return rows;
    }
    void Finish()
    {
        // The deadline turns a pass that does not end into a failure instead of a hang. The ASSERT
        // leaves just this function, not the test that called it.
        QDeadlineTimer deadline(10000);
        while (list->FilterPending() && !deadline.hasExpired())
            QApplication::processEvents();
        ASSERT_FALSE(list->FilterPending());
    }
    void SelectRow(int row)
    {
        // Adds the row to the selection and leaves the current index alone; tests that need a
        // focused row set it themselves.
        list->selectionModel()->select(list->Model().index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    size_t savedBlock = 0;
    std::chrono::nanoseconds savedSlice{};
    QTemporaryDir dir;
    // Members are destroyed from the bottom up, so the list goes before the document it points to,
    // and the document before its directory.
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<TKXList> list;
};

TEST_F(ListFilterRunTest, TheFirstScreenfulComesAtOnceAndTheFinishedRowsAreTheWholePass)
{
    const TDBFieldIDList expected = Expected("к");
    list->SetFilterStr("к");
    ASSERT_TRUE(list->FilterPending());
    // No events have run since SetFilterStr, so these are the rows the call itself put up.
    const TDBFieldIDList first = Rows();
    ASSERT_LT(first.size(), expected.size());
    EXPECT_GE(first.size(), size_t(list->viewport()->height() / list->sizeHintForRow(0)));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
    Finish();
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ListFilterRunTest, ANewKeystrokeCancelsTheUnfinishedPass)
{
    // The three pairs are a longer text, a shorter one that brings rows back, and one unrelated to
    // the first.
    for (const QStringList& typed : {QStringList{"к", "ки"}, QStringList{"ки", "к"}, QStringList{"кин", "ар"}}) {
        list->SetFilterStr("");
        Finish();
        list->SetFilterStr(typed[0]);
        ASSERT_TRUE(list->FilterPending()) << typed[0].toStdString();
        list->SetFilterStr(typed[1]); // narrowing starts from what the first pass had not tested yet
        Finish();
        EXPECT_EQ(Rows(), Expected(typed[1])) << typed.join(" > ").toStdString();
    }
    // A regular expression is tested in steps too.
    list->SetFilterMode(fmoRegExp);
    list->SetFilterStr("^к");
    list->SetFilterStr("^(ар|пи)");
    Finish();
    EXPECT_EQ(Rows(), Expected("^(ар|пи)"));
}

TEST_F(ListFilterRunTest, RowsSelectedFarDownComeBackSelectedAsTheyArrive)
{
    SelectRow(2);
    SelectRow(390);
    SelectRow(399);
    // NoUpdate moves the focus to row 399 without touching the three selected rows.
    list->selectionModel()->setCurrentIndex(list->Model().index(399, 0), QItemSelectionModel::NoUpdate);
    const TDBFieldIDList kept = Expected("и"); // the rows of the three whose artist has an "и"
    list->SetFilterStr("и");
    ASSERT_TRUE(list->FilterPending());
    Finish();
    TDBFieldIDList selected;
    for (TDBFieldID item : {ids[2], ids[390], ids[399]})
        if (std::find(kept.begin(), kept.end(), item) != kept.end())
            selected.push_back(item);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(list->SelectedItems(), selected);
    if (std::find(kept.begin(), kept.end(), ids[399]) != kept.end())
        EXPECT_EQ(list->GetFocusedID(), ids[399]);
}

TEST_F(ListFilterRunTest, ANewTextKeepsTheSelectionTheUnfinishedPassStillHeld)
{
    // With a slice of zero and blocks of 8, the 400 rows need at least 50 blocks, so the rounds
    // below leave the pass unfinished.
    TKXListFilterRun::StepSlice() = std::chrono::nanoseconds(0); // one block a step
    SelectRow(2);
    SelectRow(60);
    SelectRow(390);
    list->selectionModel()->setCurrentIndex(list->Model().index(60, 0), QItemSelectionModel::NoUpdate);
    list->SetFilterStr("и");
    for (int step = 0; step < 8; ++step)
        QApplication::processEvents(); // found further rows, not shown yet
    ASSERT_TRUE(list->FilterPending());
    // Row 390 may not be back on screen yet, so its selection has to be handed over from the
    // cancelled pass rather than read from the rows shown.
    list->SetFilterStr("");
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[2], ids[60], ids[390]}));
    EXPECT_EQ(list->GetFocusedID(), ids[60]);
}

TEST_F(ListFilterRunTest, AChoiceMadeDuringThePassIsNotUndoneByIt)
{
    SelectRow(399);
    list->SetFilterStr("и");
    ASSERT_TRUE(list->FilterPending());
    // Row 399 has an "и" and arrives later. The new choice must drop the selection remembered for
    // it, or it would come back beside row 0.
    list->clearSelection();
    SelectRow(0);
    const TDBFieldID chosen = list->Model().RowItem(0);
    Finish();
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{chosen});
}

TEST_F(ListFilterRunTest, ACommandDuringThePassActsOnEveryRowOfTheText)
{
    SelectRow(2);
    SelectRow(399); // both artists have an "и"
    list->SetFilterStr("и");
    ASSERT_TRUE(list->FilterPending());
    // Row 399 is selected but may not be shown yet, so the command has to complete the pass before
    // it acts. Items() also counts rows the filter hides, hence 400 - 2.
    list->DeleteSelection(true);
    EXPECT_FALSE(list->FilterPending());
    const TDBFieldIDList left = list->Items();
    EXPECT_EQ(left.size(), ids.size() - 2);
    EXPECT_EQ(std::count(left.begin(), left.end(), ids[399]), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), ids[2]), 0);
}

TEST_F(ListFilterRunTest, ARefillOrAnEmptyTextDuringThePassShowsTheRightRows)
{
    list->SetFilterStr("к");
    ASSERT_TRUE(list->FilterPending());
    list->SetFilterStr("");
    EXPECT_FALSE(list->FilterPending());
    EXPECT_EQ(Rows(), ids);

    list->SetFilterStr("к");
    ASSERT_TRUE(list->FilterPending());
    const TDBFieldIDList half(ids.begin(), ids.begin() + 200);
    // The refill must drop the old pass and filter the new rows with the same text. The expected
    // rows are the full result cut down to the first 200 ids, in the same order.
    list->SetItems(half, kxlkAll, nullptr, "Половина");
    Finish();
    const TDBFieldIDList all = Expected("к");
    TDBFieldIDList expected;
    for (TDBFieldID item : all)
        if (std::find(half.begin(), half.end(), item) != half.end())
            expected.push_back(item);
    EXPECT_EQ(Rows(), expected);
}

TEST_F(ListFilterRunTest, DeletingRecordsDuringThePassLeavesTheWholeResultOfTheRest)
{
    list->SetFilterStr("к");
    ASSERT_TRUE(list->FilterPending());
    // ids[1] is a ДДТ row that "к" hides and ids[300] a Кино row far down that it would show, so
    // both kinds of loss are covered.
    const TDBFieldIDList gone{ids[1], ids[300]};
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](TDBFieldID id) { return id == gone[0] || id == gone[1]; }),
              ids.end());
    db().DelItems(gone);
    Finish();
    EXPECT_EQ(Rows(), Expected("к"));
}

} // namespace
