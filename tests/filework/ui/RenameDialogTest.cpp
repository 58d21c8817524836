// The rename frame and the rename dialog: names from templates and rules, the preview, real
// renames on a fixture folder, pending names, and the frame's stored options.
#include "FileWorkUiTestSupport.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include "filework/ui/RenameDialog.h"
#include "filework/ui/RenameFrame.h"
#include "filework/ui/RenamePreviewModel.h"
#include "filework/ui/TagFindForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Checks how names are made from a template, replacement rules, letter case and transliteration,
// and what happens to files and catalogue when they are applied. The frame holds the options, the
// preview model shows the resulting names, and the dialog's Apply carries them out. A real rename
// is finished only after WaitForRuns, while a pending one touches just the catalogue. Options are
// remembered between dialogs, and the template list is shared with the frames, so each test sets
// the state it relies on.
class RenameDialogTest : public ::testing::Test, public TCatalogueFolder
{
protected:
    void SetUp() override
    {
        // In these templates %1 is the title and %2 the artist. Song has the same text for album
        // and title, so it is Other, whose title differs from its album, that shows which of the
        // two %1 takes.
        RenamePaterns = {QStringLiteral("%2 - %1"), QStringLiteral("%1")};
        Song = Add(QStringLiteral("Кино/track01.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"),
                   QStringLiteral("Группа крови"));
        Other = Add(QStringLiteral("Кино/track02.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"),
                    QStringLiteral("Закрой за мной дверь: я ухожу"));
    }
    // A dialog with the template "%2 - %1" chosen and nothing else.
    std::unique_ptr<TRenameDialog> Dialog(const TDBFieldIDList& items)
    {
        auto dialog = std::make_unique<TRenameDialog>(Document(), items);
        // The unique_ptr owns the dialog; if closing also deleted it, it would be freed twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        TRenameFrame* frame = dialog->Frame();
        frame->UsePatternCheck()->setChecked(true);
        // Entry 0 of the combo box means no template, so the template at index 0 of the list sits
        // at entry 1.
        frame->PatternCombo()->setCurrentIndex(1);
        // Switched off by hand because the dialog may start with options remembered from an
        // earlier one.
        frame->ReplaceCheck()->setChecked(false);
        frame->CaseCheck()->setChecked(false);
        frame->TransliterationCheck()->setChecked(false);
        dialog->PendingCheck()->setChecked(false);
        return dialog;
    }
    TDBFieldID Song, Other;
};

TEST_F(RenameDialogTest, PreviewShowsTheNamesThatApplyGives)
{
    auto dialog = Dialog({Song, Other, Song}); // an item listed twice is renamed once
    TRenamePreviewModel& preview = *dialog->Preview();
    ASSERT_EQ(preview.rowCount(), 2);
    EXPECT_EQ(preview.index(0, 0).data().toString(), QStringLiteral("track01"));
    EXPECT_EQ(preview.NewName(0), QStringLiteral("Кино - Группа крови"));
    EXPECT_EQ(preview.NewName(1), QStringLiteral("Кино - Закрой за мной дверь_ я ухожу")) << "no ':' in a file name";
    // Only the first 27 characters are compared, up to the letter after the count; the rest of the
    // line is left unchecked.
    EXPECT_EQ(dialog->StatusLine()->text().left(27), QStringLiteral("Файлов для обработки - 2, о"));

    dialog->Apply();
    // Looked at before the wait, so that a second click can't start another rename while the first
    // is under way.
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
    WaitForRuns();
    EXPECT_EQ(Db.FilePath(Song), F.Win(QStringLiteral("Кино/Кино - Группа крови.mp3")));
    EXPECT_EQ(Db.FilePath(Other), F.Win(QStringLiteral("Кино/Кино - Закрой за мной дверь_ я ухожу.mp3")));
    // Each fixture file contains its original relative path, so reading it shows which file now
    // bears the name, not merely that the name exists.
    EXPECT_EQ(F.Read(QStringLiteral("Кино/Кино - Группа крови.mp3")), "Кино/track01.mp3");
    // Two entries as before: no old name stays behind and no extra copy appears.
    EXPECT_EQ(F.Entries(QStringLiteral("Кино")).size(), 2);
}

TEST_F(RenameDialogTest, NamesFallBackToTheFileNameAndRulesApplyInOrder)
{
    auto dialog = Dialog({Song});
    TRenameFrame* frame = dialog->Frame();
    TRenamePreviewModel& preview = *dialog->Preview();
    struct { bool pattern; QString rules; int caseFnc; bool trans; QString expected; } const cases[] = {
        {false, QString(), 0, false, QStringLiteral("track01")}, // nothing set: the current name
        {true, QString(), 1, false, QStringLiteral("КИНО - ГРУППА КРОВИ")},
        {true, QStringLiteral("\"группа\" = \"Банда\""), 0, false, QStringLiteral("Кино - Банда крови")},
        {true, QStringLiteral("'группа' = 'Банда'"), 0, false, QStringLiteral("Кино - Группа крови")},
        {true, QStringLiteral("\"Кино - Группа крови\" = \"\""), 0, false, QStringLiteral("track01")}, // empty: kept
        {true, QStringLiteral(R"(" " = "\..\")"), 0, false, QStringLiteral("Кино_.._-_.._Группа_.._крови")},
        {true, QString(), 0, true, QStringLiteral("Kino - Gruppa krovi")},
    };
    for (const auto& c : cases) {
        // One dialog serves all the cases, so each round sets every option; one left out would
        // carry over from the round before.
        frame->UsePatternCheck()->setChecked(c.pattern);
        frame->ReplaceCheck()->setChecked(!c.rules.isEmpty());
        frame->RulesMemo()->setPlainText(c.rules);
        frame->CaseCheck()->setChecked(c.caseFnc != 0);
        frame->CaseCombo()->setCurrentIndex(c.caseFnc);
        frame->TransliterationCheck()->setChecked(c.trans);
        // The name is read right after the widgets change, with no refresh call: the preview has
        // to follow the frame by itself.
        EXPECT_EQ(preview.NewName(0), c.expected) << c.rules.toStdString();
    }
}

TEST_F(RenameDialogTest, ItemsGivenOneNameInOneFolderNeverReplaceEachOther)
{
    // This title differs from Song's only in the case of its first letter. Windows takes such
    // names for the same file, so the second must get _(2) although the strings are not equal.
    const TDBFieldID twin = Add(QStringLiteral("Кино/track01 (live).mp3"), QStringLiteral("Кино"), QString(),
                                QStringLiteral("группа крови"));
    // Exactly Song's title, but in another folder, where the name is still free.
    const TDBFieldID elsewhere = Add(QStringLiteral("Концерт/track01.mp3"), QStringLiteral("Кино"), QString(),
                                     QStringLiteral("Группа крови"));
    auto dialog = Dialog({Song, twin, elsewhere});
    EXPECT_EQ(dialog->Preview()->NewName(0), QStringLiteral("Кино - Группа крови"));
    EXPECT_EQ(dialog->Preview()->NewName(1), QStringLiteral("Кино - группа крови_(2)"));
    EXPECT_EQ(dialog->Preview()->NewName(2), QStringLiteral("Кино - Группа крови")) << "another folder";
    dialog->Apply();
    WaitForRuns();
    // The contents prove that both files survived and that neither was written over the other.
    EXPECT_EQ(F.Read(QStringLiteral("Кино/Кино - Группа крови.mp3")), "Кино/track01.mp3");
    EXPECT_EQ(F.Read(QStringLiteral("Кино/Кино - группа крови_(2).mp3")), "Кино/track01 (live).mp3");
    EXPECT_EQ(Db.FilePath(elsewhere), F.Win(QStringLiteral("Концерт/Кино - Группа крови.mp3")));
}

TEST_F(RenameDialogTest, PendingNamesChangeOnlyTheCatalogueAndTheCheckIsRemembered)
{
    {
        auto dialog = Dialog({Song, Other});
        dialog->PendingCheck()->setChecked(true);
        dialog->Apply();
    }
    // There is no wait here: pending names start no run, and this confirms it.
    EXPECT_EQ(TKXDBFileOperator::RunningCount(), 0);
    EXPECT_EQ(Db.FileNamesChangedCnt, 2);
    // FileName already gives the pending name while FilePath still gives the place on disk, so
    // code that opens the file must go by the path.
    EXPECT_EQ(Db.FileName(Song), QStringLiteral("Кино - Группа крови"));
    EXPECT_EQ(Db.FilePath(Song), F.Win(QStringLiteral("Кино/track01.mp3")));
    EXPECT_TRUE(F.Exists(QStringLiteral("Кино/track01.mp3")));
    TRenameDialog next(Document(), {Song});
    EXPECT_TRUE(next.PendingCheck()->isChecked());
    next.PendingCheck()->setChecked(false);
    next.Apply(); // remembers "off" again for the other tests
}

TEST_F(RenameDialogTest, FrameOptionsAndEditedTemplatesAreStored)
{
    // A root of its own keeps these options apart from those that the rename dialog stores.
    const QString root = QStringLiteral("Software\\BROX\\Korvex\\RenameFrameTest");
    {
        TRenameFrame frame;
        frame.SetDataSet(&RenamePaterns);
        frame.LoadConfig(root);
        // With nothing stored under the root, the frame starts without a template and with the
        // combo box disabled.
        EXPECT_FALSE(frame.UsePatternCheck()->isChecked());
        EXPECT_EQ(frame.PatternCombo()->currentIndex(), 0);
        EXPECT_EQ(frame.PatternCombo()->itemText(0), QStringLiteral("Не использовать шаблон"));
        EXPECT_FALSE(frame.PatternCombo()->isEnabled());
        frame.UsePatternCheck()->setChecked(true);
        // Takes the place of the template editor: it changes the list and returns the index of the
        // template to choose. Here the list grows to three and 2 is the new last one, which the
        // combo box shows at entry 3 because of its extra first entry.
        frame.EditTemplates = [](QStringList& templates) {
            templates << QStringLiteral("%4 - %1");
            return 2;
        };
        frame.EditPatternsButton()->click();
        EXPECT_EQ(frame.RenamePattern(), QStringLiteral("%4 - %1"));
        frame.ReplaceCheck()->setChecked(true);
        frame.RulesMemo()->setPlainText(QStringLiteral("\"ё\" = \"е\""));
        frame.CaseCheck()->setChecked(true);
        frame.CaseCombo()->setCurrentIndex(4);
        frame.SaveConfig(root);
    }
    EXPECT_EQ(RenamePaterns.size(), 3) << "the edited templates go back to the document";
    // A second frame reads the same root, so what it shows can only come from the stored options
    // and the document's list.
    TRenameFrame frame;
    frame.SetDataSet(&RenamePaterns);
    frame.LoadConfig(root);
    EXPECT_EQ(frame.RenamePattern(), QStringLiteral("%4 - %1"));
    const TStringProcessor& processor = frame.StringProcessor();
    // Entry 4 of the case combo box, chosen in the first frame, stands for this function;
    // reordering the entries would change what stored options mean.
    EXPECT_EQ(processor.StrFunction(), spfUpAllFirst);
    ASSERT_EQ(processor.FRList().Count(), 1);
    EXPECT_FALSE(processor.FRList().Items(0).CaseSens);

    // A remembered template index beyond the list chooses no template.
    RenamePaterns = {QStringLiteral("%1")};
    // The stored choice was the third template and the list now has one, so the frame must fall
    // back to entry 0 and an empty pattern.
    TRenameFrame shorter;
    shorter.SetDataSet(&RenamePaterns);
    shorter.LoadConfig(root);
    EXPECT_EQ(shorter.PatternCombo()->currentIndex(), 0);
    EXPECT_EQ(shorter.RenamePattern(), QString());
}

TEST(RenameFrame, RuleLinesAreCheckedOnEnterAndWrittenByTheRuleDialog)
{
    TRenameFrame frame;
    frame.ReplaceCheck()->setChecked(true);
    // Answers the message from a script, so no modal window holds up the test.
    TScriptedQuestions questions;
    questions.Answer(mrOk);
    frame.RulesMemo()->setPlainText(QStringLiteral("без знака равенства"));
    // Enter checks the line the cursor is on, so the cursor has to be moved there first.
    frame.RulesMemo()->moveCursor(QTextCursor::End);
    QTest::keyClick(frame.RulesMemo(), Qt::Key_Return);
    ASSERT_EQ(questions.Asked, QStringList{QStringLiteral("Ощибка задания шаблона замены.")});
    EXPECT_EQ(frame.RulesMemo()->toPlainText(), QStringLiteral("без знака равенства")) << "the key is dropped";

    frame.RulesMemo()->setPlainText(QStringLiteral("а = б"));
    frame.RulesMemo()->moveCursor(QTextCursor::End);
    QTest::keyClick(frame.RulesMemo(), Qt::Key_Return);
    // Still the one question from before: a rule without quotes is accepted too.
    EXPECT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(frame.StringProcessor().FRList().Count(), 1);

    // "Различать регистр" gives a case-sensitive rule; quotes in the find text survive.
    TTagFindForm form;
    EXPECT_FALSE(form.OkButton()->isEnabled());
    // The apostrophe is also the quote mark of a case-sensitive rule, so this text shows whether
    // RuleText can be parsed back without being cut at it.
    form.FindEdit()->setText(QStringLiteral("it's"));
    form.ReplaceEdit()->setText(QStringLiteral("это"));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    // A round trip: the text the form writes is read by the same parser that the frame's rules go
    // through. The last pass leaves the form case-insensitive, and that rule is used below.
    for (const bool caseSens : {true, false}) {
        form.CaseCheck()->setChecked(caseSens);
        TFindReplaceList rules;
        ASSERT_TRUE(rules.AddString(form.RuleText())) << form.RuleText().toStdString();
        EXPECT_EQ(rules.Items(0).FStr, QStringLiteral("it's"));
        EXPECT_EQ(rules.Items(0).RStr, QStringLiteral("это"));
        EXPECT_EQ(rules.Items(0).CaseSens, caseSens);
    }
    frame.RulesMemo()->setPlainText(QStringLiteral("а = б"));
    // Stands in for opening the rule dialog; it captures the form by reference, so the form has to
    // outlive the click.
    frame.RuleInput = [&](QWidget*) { return form.RuleText(); };
    frame.AddRuleButton()->click();
    EXPECT_EQ(frame.StringProcessor().FRList().Count(), 2);
    // Delete removes the line under the cursor, so from the start it takes "а = б" and leaves the
    // rule that was added second.
    frame.RulesMemo()->moveCursor(QTextCursor::Start);
    frame.DeleteRuleButton()->click();
    EXPECT_EQ(frame.RulesMemo()->toPlainText(), form.RuleText());
}

TEST_F(RenameDialogTest, Screenshot)
{
    const TDBFieldID third = Add(QStringLiteral("Кино/track03.mp3"), QStringLiteral("Кино"),
                                 QStringLiteral("Группа крови"), QStringLiteral("Война"));
    // The fixture's files hold just a few bytes, so the catalogue is given song-like sizes before
    // the dialog is built.
    for (const TDBFieldID id : {Song, Other, third})
        Db.SetFileSize(id, 8'400'000);
    auto dialog = Dialog({Song, Other, third});
    dialog->Frame()->ReplaceCheck()->setChecked(true);
    dialog->Frame()->RulesMemo()->setPlainText(QStringLiteral("\"ё\" = \"е\""));
    dialog->resize(900, 440);
    SaveScreenshot(*dialog, QStringLiteral("RenameDialog"));
    TTagFindForm form;
    form.FindEdit()->setText(QStringLiteral("Ё"));
    form.ReplaceEdit()->setText(QStringLiteral("Е"));
    SaveScreenshot(form, QStringLiteral("TagFindForm"));
}

} // namespace
