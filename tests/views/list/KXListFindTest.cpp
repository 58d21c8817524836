/*
 * Drives search, prompted replace, replace-all and regular-expression rule sets against a small
 * catalogue, then reads the outcome from the focused cell, the records and the undo queue. A
 * search begins with FindFirst; FindNext and DoReplaceAll carry on from the match it left behind.
 * Questions to the user are answered from a script that has to be filled beforehand, because a
 * prompted replace asks them all inside FindFirst.
 */
#include "EditorModeFixture.h"

#include "ScriptedQuestions.h"
#include "util/KXFindReplaceSet.h"

#include <QElapsedTimer>

namespace {

class ListFindTest : public EditorModeTest
{
protected:
    void SetUp() override
    {
        // The base runs first, because the records behind ids must exist before they are edited.
        // Song 0 then holds three matches for "ля": two in its title and one, with a capital, in
        // its album.
        EditorModeTest::SetUp();
        db().SetTitle(ids[0], QStringLiteral("ля-ля"));
        db().SetAlbum(ids[0], QStringLiteral("Ля"));
    }
    static TFindReplaceOptions Options(const QString& find, const QString& replace = QString())
    {
        TFindReplaceOptions options;
        options.FindString = find;
        options.ReplaceString = replace;
        // An empty replacement means a plain search, so this helper cannot ask for a replacement
        // that deletes the match.
        options.BinOpt.DoReplace = !replace.isEmpty();
        return options;
    }
    // The focused cell and the match position in it: "row:column@position".
    QString Found()
    {
        const QModelIndex cell = list->currentIndex();
        // Positions count from 1: in "ля-ля" the matches are at 1 and 4.
        return QStringLiteral("%1:%2@%3").arg(cell.row()).arg(cell.column()).arg(list->HighLightOptions()->HLFocusPos());
    }
};

TEST_F(ListFindTest, WholeCellMatchesOnlyCellsThatEqualTheText)
{
    TFindReplaceOptions options = Options(QStringLiteral("кино"));
    // WholeWord compares with the entire cell. Rows 0 and 3 hold "Кино", which equals "кино"
    // because case is ignored until CaceSens is set.
    options.BinOpt.WholeWord = true;
    ASSERT_TRUE(list->FindFirst(options));
    EXPECT_EQ(Found(), QStringLiteral("0:0@1"));
    ASSERT_TRUE(list->FindNext());
    EXPECT_EQ(Found(), QStringLiteral("3:0@1"));
    // The selection moves with the match, so row 0 is no longer selected.
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[3]});

    options.FindString = QStringLiteral("Осен");
    EXPECT_FALSE(list->FindFirst(options)) << "Осень merely contains it";
    EXPECT_FALSE(list->HighLightOptions()->NeedHighLight());
    options.BinOpt.CaceSens = true;
    // WholeWord is still set, so only the case of the first letter keeps this from matching
    // "Осень".
    options.FindString = QStringLiteral("осень");
    EXPECT_FALSE(list->FindFirst(options));
}

TEST_F(ListFindTest, FindNextInEditorModeStepsThroughACellThenToTheNextColumn)
{
    ASSERT_TRUE(list->FindFirst(Options(QStringLiteral("ля"))));
    EXPECT_EQ(Found(), QStringLiteral("0:1@1"));
    EXPECT_TRUE(list->HighLightOptions()->NeedHighLight());
    ASSERT_TRUE(list->FindNext());
    EXPECT_EQ(Found(), QStringLiteral("0:1@4")) << "the second match of the same cell";
    ASSERT_TRUE(list->FindNext());
    EXPECT_EQ(Found(), QStringLiteral("0:2@1")) << "the album column, ignoring case";
    ASSERT_TRUE(list->FindNext());
    // The cell reads "Кино — ля-ля". Seven characters stand before the title, which puts its
    // matches at 7 + 1 = 8 and 7 + 4 = 11.
    EXPECT_EQ(Found(), QStringLiteral("0:3@8")) << "the template column is searched too";
    ASSERT_TRUE(list->FindNext());
    EXPECT_EQ(Found(), QStringLiteral("0:3@11"));
    EXPECT_TRUE(list->ColumnSelected(3));
    EXPECT_EQ(list->SelectedColumnCount(), 1);
    EXPECT_FALSE(list->FindNext()) << "no further match: the search ends";
    EXPECT_FALSE(list->HighLightOptions()->NeedHighLight());
}

TEST_F(ListFindTest, SelectionOnlySearchesSelectedCells)
{
    // Row 0 holds "Кино" too but is not selected, so the first match has to be in row 3.
    SelectCells({2, 3}, {ArtistColumn});
    TFindReplaceOptions options = Options(QStringLiteral("кино"));
    options.BinOpt.SelOnly = true;
    ASSERT_TRUE(list->FindFirst(options));
    EXPECT_EQ(Found(), QStringLiteral("3:0@1"));
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[2], ids[3]})) << "the selection stays";
}

TEST_F(ListFindTest, PromptedReplaceAnsweredNoOrCancelChangesNothing)
{
    TScriptedQuestions questions;
    // One answer for each match: title at 1, title at 4, then the album, where cancel ends the
    // run.
    questions.Answer(mrNo);
    questions.Answer(mrNo);
    questions.Answer(mrCancel);
    TFindReplaceOptions options = Options(QStringLiteral("ля"), QStringLiteral("ми"));
    options.BinOpt.ReplacePromt = true;
    // The result tells that a match was found, even though nothing gets replaced.
    EXPECT_TRUE(list->FindFirst(options));
    ASSERT_EQ(questions.Asked.size(), 3);
    EXPECT_EQ(questions.Asked[0], QStringLiteral("<b>Заменить</b> - \"<u><b>ля</u></b>-ля\"\r\n<b>на</b> - \"<u><b>ми</u></b>-ля\"?"));
    EXPECT_EQ(questions.Messages[0].Type, mtConfirmation);
    EXPECT_EQ(Cell(0, fkxTitle) + Cell(0, fkxAlbum), QStringLiteral("ля-ляЛя"));
    // Refused replacements must not leave an empty step in the undo queue.
    EXPECT_FALSE(list->CanUndoPlayListChange());
    EXPECT_FALSE(list->HighLightOptions()->NeedHighLight()) << "cancel switches the highlight off";
}

TEST_F(ListFindTest, TheQuestionShowsFifteenCharactersAroundALongCellsMatch)
{
    db().SetTitle(ids[0], QStringLiteral("Очень длинное начало песни про ля и ещё более длинный её конец"));
    TScriptedQuestions questions;
    questions.Answer(mrCancel);
    TFindReplaceOptions options = Options(QStringLiteral("ля"), QStringLiteral("до"));
    options.BinOpt.ReplacePromt = true;
    list->FindFirst(options);
    ASSERT_EQ(questions.Asked.size(), 1);
    // Fifteen characters stay on each side, spaces included: "чало песни про " before the match
    // and " и ещё более дл" after it. Dots mark the cut ends.
    EXPECT_EQ(questions.Asked[0], QStringLiteral("<b>Заменить</b> - \"...чало песни про <u><b>ля</u></b> и ещё более дл...\"\r\n"
                                                 "<b>на</b> - \"...чало песни про <u><b>до</u></b> и ещё более дл...\"?"));
    EXPECT_TRUE(questions.Messages[0].PointAt.isValid()) << "asked as a balloon at the cell";
}

TEST_F(ListFindTest, PromptedReplaceWritesEachYesAsItsOwnStepAndYesToAllReplacesTheRest)
{
    db().SetTitle(ids[1], QStringLiteral("Ля-ля-ля и ещё раз ля-ля-ля, а потом снова"));
    TScriptedQuestions questions;
    questions.Answer(mrYes);
    questions.Answer(mrNo);
    questions.Answer(mrYesToAll);
    // With case ignored, the replacement itself contains the searched text. The search has to
    // resume behind the inserted text, or it would keep finding its own output; so the second
    // question is about the old second "ля".
    TFindReplaceOptions options = Options(QStringLiteral("ля"), QStringLiteral("ЛЯЛЯ"));
    options.BinOpt.ReplacePromt = true;
    EXPECT_TRUE(list->FindFirst(options));
    EXPECT_EQ(Cell(0, fkxTitle), QStringLiteral("ЛЯЛЯ-ля")) << "yes, then no";
    EXPECT_EQ(Cell(0, fkxAlbum), QStringLiteral("ЛЯЛЯ")) << "yes to all from the third match on";
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("ЛЯЛЯ-ЛЯЛЯ-ЛЯЛЯ и ещё раз ЛЯЛЯ-ЛЯЛЯ-ЛЯЛЯ, а потом снова"));
    EXPECT_EQ(Cell(0, fkxArtist), QStringLiteral("Кино")) << "no match, no write";
    EXPECT_EQ(questions.Asked.size(), 3);

    // Undo runs newest first: one step takes back everything yes-to-all wrote, the next one the
    // single write of the first yes. The refused match in between made no step.
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(0, fkxTitle) + Cell(0, fkxAlbum), QStringLiteral("ЛЯЛЯ-ляЛя")) << "the replace-all step";
    EXPECT_EQ(Cell(1, fkxTitle).left(5), QStringLiteral("Ля-ля"));
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(0, fkxTitle), QStringLiteral("ля-ля")) << "the step of the first yes";
}

TEST_F(ListFindTest, ReplaceAllFromAMatchInsideACellKeepsTheTextBeforeIt)
{
    ASSERT_TRUE(list->FindFirst(Options(QStringLiteral("ля"))));
    ASSERT_TRUE(list->FindNext());
    ASSERT_EQ(Found(), QStringLiteral("0:1@4"));
    // Replacing starts at the current match, not at the start of the cell, so the "ля" at position
    // 1 survives. The whole run is a single undo step.
    ASSERT_TRUE(list->DoReplaceAll(Options(QStringLiteral("ЛЯ"), QStringLiteral("до"))));
    EXPECT_EQ(Cell(0, fkxTitle), QStringLiteral("ля-до"));
    EXPECT_EQ(Cell(0, fkxAlbum), QStringLiteral("до")) << "Cyrillic letters compare ignoring case";
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(0, fkxTitle) + Cell(0, fkxAlbum), QStringLiteral("ля-ляЛя"));
}

TEST_F(ListFindTest, ReplaceAllFromAColumnWithoutAChangeableFieldIsRefused)
{
    TScriptedQuestions questions;
    questions.Answer(mrOk);
    // The dash comes from the template and not from a record, so the match lies in the template
    // cell, which has no single field to write to.
    TFindReplaceOptions options = Options(QStringLiteral("Кино — "));
    ASSERT_TRUE(list->FindFirst(options));
    ASSERT_EQ(list->FocusedColumn(), TemplateColumn);
    // Set only after the search, so that FindFirst ran as a plain search and just moved the focus.
    options.ReplaceString = QStringLiteral("x");
    EXPECT_FALSE(list->DoReplaceAll(options));
    EXPECT_EQ(questions.Asked, QStringList{"DoReplaceAll - что-то не так...."});
    EXPECT_FALSE(list->CanUndoPlayListChange());
}

TEST_F(ListFindTest, ARuleSetAppliesItsRulesInOrderAlsoToRowsTheFilterHides)
{
    TFindReplaceSet set;
    // Traced on "Группа крови": the first rule swaps the words to "крови Группа", the second finds
    // "крови" despite the capitals and gives "крови! Группа". The one-word title "Осень" does not
    // fit the first pattern and stays.
    set.Add(QStringLiteral("^(\\S+) (\\S+)$"), QStringLiteral("$2 $1"), frRegExp);
    set.Add(QStringLiteral("КРОВИ"), QStringLiteral("крови!"), frIgnoreCase);
    list->SetFilterStr(QStringLiteral("Кино"));
    ASSERT_EQ(list->Model().rowCount(), 2);
    list->FindReplaceEx(set, false);
    EXPECT_EQ(Cell(3, fkxTitle), QStringLiteral("крови! Группа"));
    EXPECT_EQ(Cell(2, fkxTitle), QStringLiteral("золотой Город")) << "hidden by the filter, changed all the same";
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("Осень"));
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(2, fkxTitle) + Cell(3, fkxTitle), QStringLiteral("Город золотойГруппа крови"));
}

TEST_F(ListFindTest, ABadOrRunawayPatternStopsTheRuleSetWithoutLosingTheUndo)
{
    TFindReplaceSet broken;
    // The bracket is never closed, so the pattern is invalid and the call must throw without
    // recording a step.
    broken.Add(QStringLiteral("(незакрыто"), QStringLiteral("x"), frRegExp);
    EXPECT_THROW(list->FindReplaceEx(broken, false), std::exception);
    EXPECT_FALSE(list->CanUndoPlayListChange());

    // The "!" keeps "(a+)+$" from matching after the forty letters, while the nested repetition
    // lets a backtracking engine split them in 2^39 ways. Without a match limit the call would
    // practically never return.
    db().SetTitle(ids[4], QString(40, QLatin1Char('a')) + QLatin1Char('!'));
    TFindReplaceSet runaway;
    // This rule succeeds and gives the failing run something to undo.
    runaway.Add(QStringLiteral("Осень"), QStringLiteral("Зима"), 0);
    runaway.Add(QStringLiteral("(a+)+$"), QStringLiteral("x"), frRegExp);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(list->FindReplaceEx(runaway, false), std::exception);
    EXPECT_LT(clock.elapsed(), 5000) << "the match limits end it";
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("Зима"));
    ASSERT_TRUE(list->UndoStep()) << "what was replaced before the failure can be taken back";
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("Осень"));
}

} // namespace
