/*
 * Runs operations that change many cells at once and checks that they write to the selected rows
 * and changeable fields and nowhere else. One parameterized test puts a table of operations
 * through the same path: select, run, compare titles, undo once, compare again. The tests after it
 * cover what such a table cannot: calls that must record no step, calls that refuse a selection,
 * and a file name parser that uses the selection to report the rows it could not fill.
 */
#include "EditorModeFixture.h"

#include <functional>

namespace {

struct TOperationCase
{
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters,
    // digits and underscores.
    const char* Name;
    std::function<void(TKXList&)> Run;
    QStringList TitlesAfter; // rows 1 to 3 (rows 0 and 4 are not selected)
};

class CellOperationTest : public EditorModeTest, public ::testing::WithParamInterface<TOperationCase>
{
};

TEST_P(CellOperationTest, ChangesTheSelectedCellsOnlyAndOneUndoTakesEverythingBack)
{
    // Seven different letters show exactly which ones a cut removes.
    db().SetTitle(ids[2], QStringLiteral("abcdefg"));
    // A template and the path are selected beside the title, so an operation that wrote to
    // whatever is selected would fail on the path below.
    SelectCells({1, 2, 3}, {TitleColumn, TemplateColumn, PathColumn});
    const QStringList before = FieldColumn(fkxTitle);
    GetParam().Run(*list);
    EXPECT_EQ(FieldColumn(fkxTitle).mid(1, 3), GetParam().TitlesAfter);
    EXPECT_EQ(Cell(0, fkxTitle), before[0]);
    EXPECT_EQ(Cell(4, fkxTitle), before[4]);
    EXPECT_EQ(Cell(1, fkxFilePath), QStringLiteral("C:\\Музыка\\001 - Осень.mp3")) << "no write outside the fields a user may change";
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(FieldColumn(fkxTitle), before);
    EXPECT_FALSE(list->CanUndoPlayListChange()) << "one step";
}

// StringCut(2, 3) takes two characters from the front and three from the end: "abcdefg" leaves
// "cd", and the five letters of "Осень" leave nothing. FormatPaste counts from 7 over three rows,
// so /# gives 07, 08, 09 and /@ the last number, 09, in each.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellOperationTest,
    ::testing::Values(
        TOperationCase{"Clear", [](TKXList& l) { l.emClearSelection(); }, {"", "", ""}},
        TOperationCase{"UpperCase", [](TKXList& l) { l.ProcessStringInSelection({2}); }, {"ОСЕНЬ", "ABCDEFG", "ГРУППА КРОВИ"}},
        TOperationCase{"TransliterateThenCapitalise", [](TKXList& l) { l.ProcessStringInSelection({7, 5}); },
                       {"Osen'", "Abcdefg", "Gruppa Krovi"}},
        TOperationCase{"Cut", [](TKXList& l) { l.StringCut(2, 3, false); }, {"", "cd", "уппа кр"}},
        TOperationCase{"NumberedFromATemplate", [](TKXList& l) { l.FormatPaste(QStringLiteral("/# из /@ %2"), 7, 1); },
                       {"07 из 09 ДДТ", "08 из 09 Аквариум", "09 из 09 Кино"}}),
    [](const ::testing::TestParamInfo<TOperationCase>& info) { return std::string(info.param.Name); });

TEST_F(EditorModeTest, AnOperationThatChangesNothingRecordsNoStep)
{
    SelectCells({1, 2}, {TitleColumn});
    // A step depends on a value having changed, not on the call: these two leave the titles as
    // they are, and the template column below offers nothing to clear.
    list->StringCut(0, 0, false);
    list->ProcessStringInSelection({1});
    SelectCells({1, 2}, {TemplateColumn});
    list->emClearSelection();
    EXPECT_FALSE(list->CanUndoPlayListChange());
}

TEST_F(EditorModeTest, SwapNeedsExactlyTwoChangeableColumns)
{
    SelectCells({0, 1}, {ArtistColumn, TitleColumn, AlbumColumn});
    EXPECT_FALSE(list->SwithFields());
    SelectCells({0, 1}, {ArtistColumn, TemplateColumn});
    EXPECT_FALSE(list->SwithFields());
    EXPECT_FALSE(list->CanUndoPlayListChange());

    // The order in which the columns are named does not matter for a swap; row 2 is outside the
    // selection and keeps its artist.
    SelectCells({0, 1}, {TitleColumn, ArtistColumn});
    ASSERT_TRUE(list->SwithFields());
    EXPECT_EQ(Cell(1, fkxArtist) + "/" + Cell(1, fkxTitle), QStringLiteral("Осень/ДДТ"));
    EXPECT_EQ(Cell(2, fkxArtist), QStringLiteral("Аквариум"));
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(0, fkxArtist) + "/" + Cell(0, fkxTitle), QStringLiteral("Кино/Звезда по имени Солнце"));
}

TEST_F(EditorModeTest, FileNameToTagWritesOnlyShownFieldsAndLeavesUnfittingRowsSelected)
{
    TKXMultiQueryParam query;
    db().ChangeFilePath(ids[2], QStringLiteral("C:\\Музыка\\без номера.mp3"), query);
    // arg() replaces %1 and %2 and leaves the other percent sign before each, so the template
    // becomes a percent sign and the track's character, " - ", then the same for the title.
    const QString templ = QStringLiteral("%%1 - %%2").arg(FieldToTemplateChar(fkxTrack)).arg(FieldToTemplateChar(fkxTitle));
    list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 180}, {fkxFilePath, 200}});
    SelectCells({1, 2}, {ArtistColumn});
    // Row 1's name, "001 - Осень", fits the template; row 2's has no " - " any more. One misfit is
    // enough for the result False.
    EXPECT_FALSE(list->DoFnToTag(templ, fkxFilePath, false, true));
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("Осень"));
    EXPECT_EQ(Cell(1, fkxTrack), QString()) << "the track column is not shown";
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[2]}) << "the row whose name did not fit stays selected";

    // A title that differs from the file name makes an unwanted write visible.
    db().SetTitle(ids[1], QStringLiteral("старое"));
    SelectCells({1}, {ArtistColumn});
    EXPECT_TRUE(list->DoFnToTag(templ, fkxFilePath, true, true));
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("старое")) << "only selected columns take values";
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[1]}) << "a row that got no field stays selected";

    list->SetWorkMode(wmEditor);
    list->ClearColumnSelection();
    EXPECT_TRUE(list->DoFnToTag(templ, fkxFilePath, false, true)) << "editor mode without a column does nothing";
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("старое"));
}

TEST_F(EditorModeTest, AutoFillRecordsWhatTheCatalogueChangedAsOneStep)
{
    SelectCells({0, 3}, {AlbumColumn});
    list->AutoFill({fkxLang}, true);
    // The language itself is left open; it matters that the field was filled and that undo empties
    // it again.
    EXPECT_FALSE(Cell(0, fkxLang).isEmpty());
    EXPECT_EQ(Cell(1, fkxLang), QString()) << "only the selected records";
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(0, fkxLang) + Cell(3, fkxLang), QString());
}

} // namespace
