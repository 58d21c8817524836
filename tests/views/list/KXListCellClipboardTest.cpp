/*
 * Checks that lists of cells survive the trip through clipboard text and that a paste plan writes
 * the expected cells. Joined text is read back twice, by SplitClipboardCells and by an independent
 * reader written here, so a mistake shared by the joining and splitting code still shows. The
 * paste plans are flattened to "row:column=text" strings, which makes the order of the writes part
 * of the check.
 */
#include "views/list/KXListCellClipboard.h"

#include <gtest/gtest.h>

namespace {

// A reader of TAB-separated text as spreadsheets write it: a field in double quotes may hold
// TABs, line breaks and doubled quotes; rows end with CR LF or LF.
std::vector<QStringList> SpreadsheetRead(const QString& text)
{
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before a single one, or the first of the pair would
            // close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a field only as its first character; later it is ordinary text, so a"b
        // stays a"b.
        if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == '\t') {
            rows.back() << field;
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one row end. A lone CR ends a row here too, while
            // SplitClipboardCells stops there.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            rows.back() << field;
            field.clear();
            fieldStarted = false;
            rows.emplace_back();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Text that ends with a line break leaves an empty row behind, which is dropped. After a
    // trailing TAB the row already has a field, so the empty last cell is kept: "a", TAB gives two
    // cells.
    if (fieldStarted || !rows.back().isEmpty())
        rows.back() << field;
    else
        rows.pop_back();
    return rows;
}

struct TRoundTrip
{
    const char* Name;
    std::vector<QStringList> Cells;
};

class CellClipboardRoundTrip : public ::testing::TestWithParam<TRoundTrip>
{
};

TEST_P(CellClipboardRoundTrip, ASpreadsheetAndThePasteReadTheSameCells)
{
    const std::vector<QStringList>& cells = GetParam().Cells;
    const QString text = JoinClipboardCells(cells);
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n"))) << "no line break after the last row";
    EXPECT_EQ(SpreadsheetRead(text), cells);
    EXPECT_EQ(SplitClipboardCells(text), cells);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellClipboardRoundTrip,
    ::testing::Values(
        TRoundTrip{"TwoRowsOfThree", {{"Кино", "Группа крови", "1988"}, {"ДДТ", "Осень", "1992"}}},
        TRoundTrip{"LineBreakInACell", {{"Аквариум", "Город\r\nзолотой"}, {"Ария", "Беспечный ангел"}}},
        TRoundTrip{"QuotesInACell", {{"Песня \"Звезда\"", "\"начало"}, {"конец\"", "x"}}},
        TRoundTrip{"LoneLineBreakAndEmptyCells", {{"", "\n", ""}, {"a", "", "b"}}},
        TRoundTrip{"OneCell", {{"Осень"}}}),
    [](const ::testing::TestParamInfo<TRoundTrip>& info) { return std::string(info.param.Name); });

TEST(CellClipboard, ReadsSpreadsheetTextWithoutTheLastLineBreakAndStopsAtALoneCr)
{
    EXPECT_EQ(SplitClipboardCells(QStringLiteral("a\tb\r\nc\td")), (std::vector<QStringList>{{"a", "b"}, {"c", "d"}}));
    // The lone CR ends the reading: c and d are lost although a proper row end follows them.
    EXPECT_EQ(SplitClipboardCells(QStringLiteral("a\tb\rc\td\r\n")), (std::vector<QStringList>{{"a", "b"}}));
    EXPECT_EQ(SplitClipboardCells(QStringLiteral("\"не закрыто\tx")), (std::vector<QStringList>{{"\"не закрыто\tx"}}))
        << "an open quote takes the rest of the text as it stands";
}

TEST(CellClipboard, TilingRepeatsTextRowsDownAndCellsAlong)
{
    auto texts = [](const std::vector<TCellPasteWrite>& writes) {
        QStringList result;
        for (const TCellPasteWrite& write : writes)
            result << QStringLiteral("%1:%2=%3").arg(write.Row).arg(write.Column).arg(write.Text);
        return result;
    };
    EXPECT_EQ(texts(PlanTiledPaste({{"Х"}}, 3, 2)),
              QStringList({"0:0=Х", "0:1=Х", "1:0=Х", "1:1=Х", "2:0=Х", "2:1=Х"}));
    // Two text rows over five selected rows wrap round: row 4 takes text row 4 % 2 = 0, which is
    // А.
    EXPECT_EQ(texts(PlanTiledPaste({{"А"}, {"Б"}}, 5, 1)), QStringList({"0:0=А", "1:0=Б", "2:0=А", "3:0=Б", "4:0=А"}));
    EXPECT_EQ(texts(PlanTiledPaste({{"а", "б", "в"}}, 1, 2)), QStringList({"0:0=а", "0:1=б"}))
        << "cells beyond the selected columns are skipped";
    // Writing starts at row 2, column 1, within 4 rows and 3 columns. That leaves room for two
    // text rows and two cells, so в and д fall away, and the short row г writes one cell only.
    EXPECT_EQ(texts(PlanPasteFromCell({{"а", "б", "в"}, {"г"}, {"д"}}, 4, 2, 3, 1)),
              QStringList({"2:1=а", "2:2=б", "3:1=г"}))
        << "from one cell on: what runs past the last row or column is left out";
}

} // namespace
