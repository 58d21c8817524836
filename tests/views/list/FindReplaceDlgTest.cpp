/*
 * Drives the find and replace dialogs of the song list and checks the controls they show, the
 * texts and switches they remember, and what they do to the list. The modeless forms are worked
 * directly through their controls, while the modal one blocks its caller and is worked by a timer
 * queued beforehand. Settings pass from one dialog to the next through the registry, so the
 * fixture deletes their key before each test.
 */
#include "EditorModeFixture.h"

#include "Screenshot.h"
#include "platform/Registry.h"
#include "views/list/FindReplaceInListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Must be the key the dialog itself uses, or SetUp would delete nothing and settings would leak
// from one test into another.
const QString DialogKey = QStringLiteral("Software\\BROX\\Korvex\\TFindReplaceDlg0");

class FindReplaceDlgTest : public EditorModeTest
{
protected:
    void SetUp() override
    {
        EditorModeTest::SetUp();
        TRegistry registry;
        registry.DeleteKey(DialogKey);
        // The base fixture leaves the list in editor mode; going back to play list mode lets a
        // test see a replacement switch it.
        list->SetWorkMode(wmPlayList);
    }
};

TEST(FindHistory, KeepsTwentyDistinctTextsOldestFirst)
{
    EXPECT_EQ(UpdateFindHistory({"Кино", "ДДТ"}, QStringLiteral("кино")), QStringList({"Кино", "ДДТ"}))
        << "the same text again, in any case, is not added";
    // An empty text is not added, but the stored texts are still cleaned: "A" repeats "a" in
    // another case and goes.
    EXPECT_EQ(UpdateFindHistory({"a", "A", "b"}, QString()), QStringList({"a", "b"}));
    QStringList history;
    // Each result is fed into the next call. The 21st text exceeds the limit of twenty and pushes
    // out "поиск 1", the oldest, from the front.
    for (int i = 1; i <= 21; ++i)
        history = UpdateFindHistory(history, QStringLiteral("поиск %1").arg(i));
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.front(), QStringLiteral("поиск 2"));
    EXPECT_EQ(history.back(), QStringLiteral("поиск 21"));
}

TEST_F(FindReplaceDlgTest, TheFindFormHasNoReplaceRowAndIsShorter)
{
    // Both forms are open at once, so their heights can be compared.
    TFindReplaceDlg* find = ShowFindDialog(list);
    TFindReplaceDlg* replace = ShowFindReplaceDialog(list);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Найти"));
    EXPECT_EQ(replace->windowTitle(), QStringLiteral("Найти и заменить"));
    EXPECT_FALSE(find->ReplaceRow()->isVisible());
    EXPECT_FALSE(find->PromptCheck()->isVisible());
    EXPECT_FALSE(find->ReplaceButton()->isVisible());
    EXPECT_TRUE(find->FindButton()->isDefault());
    EXPECT_FALSE(replace->FindButton()->isVisible());
    EXPECT_TRUE(replace->ReplaceButton()->isDefault());
    EXPECT_LT(find->height(), replace->height());
    replace->FindCombo()->setCurrentText(QStringLiteral("Осень"));
    replace->ReplaceCombo()->setCurrentText(QStringLiteral("Зима"));
    SaveScreenshot(*replace, "FindReplaceDlg");
    find->reject();
    replace->reject();
}

TEST_F(FindReplaceDlgTest, AReplacementFromAPlayListModeListSwitchesItToEditorModeFirst)
{
    TFindReplaceDlg* dialog = ShowFindReplaceDialog(list);
    dialog->FindCombo()->setCurrentText(QStringLiteral("Осень"));
    dialog->ReplaceCombo()->setCurrentText(QStringLiteral("Зима"));
    // With the prompt off the click carries out the replacement without asking, so the results can
    // be checked on the next lines.
    dialog->PromptCheck()->setChecked(false);
    dialog->ReplaceButton()->click();
    EXPECT_EQ(list->WorkMode(), wmEditor);
    EXPECT_EQ(Cell(1, fkxTitle), QStringLiteral("Зима"));
    EXPECT_FALSE(list->FindReplaceOptions().BinOpt.DoReplace) << "a later find-next only finds";
}

TEST_F(FindReplaceDlgTest, SwitchesAndHistoriesComeBackInTheNextDialog)
{
    TFindReplaceDlg* first = ShowFindReplaceDialog(list);
    first->SelectionScope()->setChecked(true);
    first->FromCursorStart()->setChecked(true);
    first->WholeCheck()->setChecked(true);
    first->CaseCheck()->setChecked(true);
    first->PromptCheck()->setChecked(false);
    first->FindCombo()->setCurrentText(QStringLiteral("Кино"));
    first->ReplaceCombo()->setCurrentText(QStringLiteral("Kino"));
    // Saved by an explicit call, so the test does not rest on what closing the form does with the
    // settings.
    first->SaveSettings();
    first->reject();

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(DialogKey));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Whole")), QStringLiteral("1"));
    // The scope is stored from the other side: choosing the selection writes "0" for GlobalScope.
    // Switches are kept as the texts "1" and "0".
    EXPECT_EQ(registry.ReadString(QStringLiteral("GlobalScope")), QStringLiteral("0"));

    // The new dialog reads the settings while it is constructed and need not be shown. Its history
    // holds exactly one text because SetUp removed the key.
    TFindReplaceDlg second(list);
    EXPECT_TRUE(second.SelectionScope()->isChecked());
    EXPECT_TRUE(second.FromCursorStart()->isChecked());
    EXPECT_TRUE(second.WholeCheck()->isChecked() && second.CaseCheck()->isChecked());
    EXPECT_FALSE(second.PromptCheck()->isChecked());
    ASSERT_EQ(second.FindCombo()->count(), 1);
    EXPECT_EQ(second.FindCombo()->itemText(0), QStringLiteral("Кино"));
    EXPECT_EQ(second.ReplaceCombo()->itemText(0), QStringLiteral("Kino"));
}

TEST_F(FindReplaceDlgTest, TheModalFindNeverAsksToReplaceAndCancelReturnsFalse)
{
    auto pressWhenShown = [](bool ok) {
        // A zero timer fires once an event loop runs, here the modal dialog's own, so it must be
        // queued before the dialog is executed. The flag is captured by value because the outer
        // lambda has returned by then.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<TFindReplaceDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->FindCombo()->setCurrentText(QStringLiteral("ДДТ"));
            (ok ? dialog->FindButton() : dialog->CancelButton())->click();
        });
    };
    TFindReplaceOptions options;
    // Set on purpose, to see that the find dialog clears it.
    options.BinOpt.DoReplace = true;
    pressWhenShown(true);
    ASSERT_TRUE(ExecuteFindDialog(&host, options));
    EXPECT_FALSE(options.BinOpt.DoReplace);
    EXPECT_EQ(options.FindString, QStringLiteral("ДДТ"));

    pressWhenShown(false);
    // The options still hold "ДДТ" from the accepted dialog, and cancelling empties them. A caller
    // that wants to keep earlier options must save them before the call.
    EXPECT_FALSE(ExecuteFindDialog(&host, options));
    EXPECT_TRUE(options.FindString.isEmpty()) << "options that were never filled";
    EXPECT_FALSE(options.BinOpt.ReplacePromt);
}

} // namespace
