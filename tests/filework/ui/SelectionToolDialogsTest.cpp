// The selection tool dialogs: what each passes to the list it serves, and what it remembers.
#include "filework/ui/AutoFillDlg.h"
#include "filework/ui/KXSelectionTools.h"
#include "filework/ui/NumeratorDlgEx.h"
#include "filework/ui/StringCutDlg.h"
#include "filework/ui/WriteTypeDlg.h"

#include "controls/IntValueEditor.h"
#include "controls/PASpinEdit.h"
#include "platform/Registry.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A list that records what the dialogs ask of it.
struct TRecordingList : IKXSelectionTools {
    // One entry per call, in call order, so comparing the whole list checks the arguments, the
    // number of calls and their order.
    QStringList Calls;
    QWidget* ToolsWidget() override { return nullptr; }
    void ProcessStringInSelection(const std::vector<uint8_t>& modes) override
    {
        // The modes are joined in the order given, so {6, 1} becomes "case 6,1".
        QStringList texts;
        for (uint8_t mode : modes)
            texts << QString::number(mode);
        Calls << QStringLiteral("case ") + texts.join(u',');
    }
    void StringCut(int leftCut, int rightCut, bool doTrim) override
    {
        // The bool is written as a number: cuts of 2 and 3 with trimming on give "cut 2 3 1".
        Calls << QStringLiteral("cut %1 %2 %3").arg(leftCut).arg(rightCut).arg(doTrim);
    }
    void AutoFill(const TFieldSet& fields, bool removeSpaces) override
    {
        // An empty set joins to an empty string, which leaves two spaces in a row: "fill  0".
        QStringList texts;
        for (TFields field : fields)
            texts << QString::number(int(field));
        Calls << QStringLiteral("fill %1 %2").arg(texts.join(u',')).arg(removeSpaces);
    }
    void FormatPaste(const QString& fmtString, int startValue, int zeroCount) override
    {
        Calls << QStringLiteral("paste %1 %2 %3").arg(fmtString).arg(startValue).arg(zeroCount);
    }
};

// Deletes the registry keys in which the dialogs keep their settings. Without it a dialog would
// open with what an earlier test left behind, and the checks on opening values would depend on
// test order.
void ForgetSettings()
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    for (const char* key : {"Software\\BROX\\Korvex\\TAutoFillDlg", "Software\\BROX\\Korvex\\TNumeratorDlgEx",
                            "Software\\BROX\\Korvex\\TRegIniFile0"})
        registry.DeleteKey(QString::fromLatin1(key));
}

// Settings are cleared before each test for a known start and after it so that nothing stays in
// the registry. Within one test they survive, which the tests that open a second dialog rely on.
class SelectionToolDialogs : public ::testing::Test
{
protected:
    void SetUp() override { ForgetSettings(); }
    void TearDown() override { ForgetSettings(); }
    TRecordingList FList;
};

} // namespace

// Each Apply passes two modes, group 0 first and group 1 second. The opening state gives 6,1; box
// 0 checked in both groups gives 2,7; both unchecked gives 1,1, so 1 is what an empty group
// passes.
TEST_F(SelectionToolDialogs, LetterCaseGroupsExcludeWithinThemselvesAndMayBeEmpty)
{
    TWriteTypeDlg dialog(&FList);
    dialog.Apply();
    // Group 1 is checked before group 0, so a change in group 0 that reached across would clear
    // this box and show up below.
    dialog.Group(1)[0]->setChecked(true);
    dialog.Group(0)[0]->setChecked(true);
    EXPECT_FALSE(dialog.Group(0)[4]->isChecked()) << "checking a box unchecks its group's other";
    EXPECT_TRUE(dialog.Group(1)[0]->isChecked()) << "the other group is left alone";
    dialog.Apply();
    dialog.Group(0)[0]->setChecked(false);
    dialog.Group(1)[0]->setChecked(false);
    dialog.Apply();
    EXPECT_EQ(FList.Calls, (QStringList{"case 6,1", "case 2,7", "case 1,1"}));
}

TEST_F(SelectionToolDialogs, StringCutOverAListAppliesStaysOpenAndRemembersItsNumbers)
{
    {
        // The inner scope destroys this dialog before the second one is created, so the values
        // seen in the second come from the stored settings.
        TStringCutDlg dialog(nullptr, &FList, nullptr);
        dialog.show();
        EXPECT_TRUE(dialog.ApplyButton()->isVisible());
        dialog.LeftCut()->SetValue(2);
        dialog.RightCut()->SetValue(3);
        dialog.TrimCheck()->setChecked(true);
        dialog.ApplyButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        // With the reset check on, the list must still get 2 and 3 and the fields go to zero
        // afterwards. Clearing first would record "cut 0 0 1" as the second call.
        dialog.ResetCheck()->setChecked(true);
        dialog.ApplyButton()->click();
        EXPECT_EQ(dialog.LeftCut()->Value(), 0) << "reset after applying";
        EXPECT_EQ(dialog.RightCut()->Value(), 0);
        // This value is set after the last apply and the dialog is then rejected. It still comes
        // back as 4 below, so remembering does not depend on applying.
        dialog.RightCut()->SetValue(4);
        dialog.reject();
    }
    EXPECT_EQ(FList.Calls, (QStringList{"cut 2 3 1", "cut 2 3 1"}));
    TStringCutDlg again(nullptr, &FList, nullptr);
    EXPECT_EQ(again.LeftCut()->Value(), 0);
    EXPECT_EQ(again.RightCut()->Value(), 4);
    EXPECT_TRUE(again.TrimCheck()->isChecked());
    EXPECT_FALSE(again.ResetCheck()->isChecked()) << "the reset check is not remembered";
}

TEST_F(SelectionToolDialogs, AutoFillPassesTheCheckedFieldsInOrderAndRemembersTheChecks)
{
    {
        TAutoFillDlg dialog(&FList);
        // Applied with no box checked: the call is still made, with an empty set.
        dialog.Apply();
        dialog.Checks()[4]->setChecked(true);
        dialog.Checks()[0]->setChecked(true);
        // Three boxes are now checked, yet the call carries two fields and a 0 flag. The
        // remembered state below covers all three boxes.
        dialog.Checks()[5]->setChecked(true);
        dialog.Apply();
        dialog.reject();
    }
    EXPECT_EQ(FList.Calls, (QStringList{"fill  0", QStringLiteral("fill %1,%2 0").arg(int(fkxAlbumArtist)).arg(int(fkxGenreTree))}))
        << "an empty set is passed on; spaces are never compacted by the run";
    TAutoFillDlg again(&FList);
    // Indexed like Checks(): boxes 0, 4 and 5 were left checked when the first dialog was
    // rejected.
    const std::vector<bool> expected{true, false, false, false, true, true};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(again.Checks()[i]->isChecked(), expected[i]) << i;
}

TEST(NumeratorTemplates, SelectionFollowsAddingAndDeleting)
{
    TNumeratorTemplates templates;
    // Filling the list selects nothing; the index stays -1 until Select or Add.
    templates.SetItems({"a", "b", "c"});
    EXPECT_EQ(templates.Selected(), -1);
    templates.Select(1);
    // Removing "b" at index 1 moves "c" into its place, so index 1 stays valid. The next deletion
    // leaves just "a", and the index drops to 0.
    templates.DeleteSelected();
    EXPECT_EQ(templates.Items(), (QStringList{"a", "c"}));
    EXPECT_EQ(templates.Selected(), 1) << "the same place while it exists";
    templates.DeleteSelected();
    EXPECT_EQ(templates.Selected(), 0) << "else the last one";
    // Deleting the last remaining template empties the list and brings the index back to -1.
    templates.DeleteSelected();
    EXPECT_EQ(templates.Selected(), -1);
    // Add puts in a template with a default text and selects it, which works from an empty list
    // too.
    templates.Add();
    EXPECT_EQ(templates.Items(), QStringList{"/#///@"});
    EXPECT_EQ(templates.Selected(), 0);
    // Read in pairs: "/#" becomes the bold number word, "//" a single slash and "/@" the bold
    // total word.
    EXPECT_EQ(TNumeratorTemplates::DisplayLine("/#///@"), "<b>НОМЕР</b>/<b>ВСЕГО</b>");
    // The template's own angle brackets are escaped while the bold tags for the placeholders stay
    // real markup. Escaping the finished line instead would destroy those tags as well.
    EXPECT_EQ(TNumeratorTemplates::DisplayLine("<i>/#"), "&lt;i&gt;<b>НОМЕР</b>") << "a template is never markup";
}

TEST_F(SelectionToolDialogs, NumberingAppliesTheSelectedTemplateAndReopensWithIt)
{
    {
        TNumeratorDlgEx dialog(&FList);
        // Holds because SetUp removed the stored settings; leftovers would supply other templates.
        EXPECT_EQ(dialog.Templates().Items(), QStringList{"/#"}) << "no settings: one template";
        EXPECT_EQ(dialog.Templates().Selected(), -1);
        EXPECT_FALSE(dialog.EditLine()->isEnabled());
        EXPECT_FALSE(dialog.DeleteAction()->isEnabled());
        dialog.Apply();
        EXPECT_TRUE(FList.Calls.isEmpty()) << "nothing selected: nothing applied";

        dialog.AddTemplate();
        EXPECT_EQ(dialog.EditLine()->text(), "/#///@");
        // setText emits textChanged but not textEdited, so the template follows changes made by
        // code as well as by typing.
        dialog.EditLine()->setText(QStringLiteral("Диск /#"));
        EXPECT_EQ(dialog.Templates().Items(), (QStringList{"/#", "Диск /#"})) << "typing edits the template";
        dialog.StartValue()->SetValue(5);
        dialog.Apply();
        dialog.reject();
    }
    // The 5 is the start value set above; the 1 is the zero count, which the test leaves at its
    // opening value.
    EXPECT_EQ(FList.Calls, QStringList{"paste Диск /# 5 1"});
    TNumeratorDlgEx again(&FList);
    EXPECT_EQ(again.Templates().Selected(), 1);
    EXPECT_EQ(again.EditLine()->text(), "Диск /#");
    EXPECT_EQ(again.StartValue()->Value(), 5);
}

TEST_F(SelectionToolDialogs, NumberingTemplatesLoadFromAndSaveToTextFiles)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath("templates.txt");
    TScriptedQuestions questions;
    TNumeratorDlgEx dialog(&FList);
    dialog.AddTemplate();
    // The answer is queued before the call because SaveToFile asks for the file name while it
    // runs.
    questions.Answer(QStringList{saved});
    dialog.SaveToFile();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is UTF-8 with one template per line, and the last line ends with a newline too.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "/#\n/#///@\n");

    // Two answers are needed in this order: the file name, then the button of the error message.
    questions.Answer(QStringList{folder.filePath("missing.txt")});
    questions.Answer(mrOk);
    dialog.LoadFromFile();
    EXPECT_EQ(questions.Messages.back().Type, mtError);
    EXPECT_EQ(dialog.Templates().Items().size(), 2) << "a file that cannot be read changes nothing";

    QFile other(folder.filePath("other.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("Трек /#\n");
    // Closing writes out the buffered text, so the load below finds the whole line.
    other.close();
    questions.Answer(QStringList{other.fileName()});
    dialog.LoadFromFile();
    // Loading replaces the two templates instead of adding to them, and the old selection is
    // dropped with them.
    EXPECT_EQ(dialog.Templates().Items(), QStringList{"Трек /#"});
    EXPECT_EQ(dialog.Templates().Selected(), -1);
}

TEST_F(SelectionToolDialogs, Screenshots)
{
    TWriteTypeDlg writeType(&FList);
    SaveScreenshot(writeType, QStringLiteral("WriteTypeDlg"));
    TStringCutDlg stringCut(nullptr, &FList, nullptr);
    stringCut.LeftCut()->SetValue(3);
    SaveScreenshot(stringCut, QStringLiteral("StringCutDlg"));
    TAutoFillDlg autoFill(&FList);
    autoFill.Checks()[0]->setChecked(true);
    SaveScreenshot(autoFill, QStringLiteral("AutoFillDlg"));
    TNumeratorDlgEx numerator(&FList);
    // The edit line is disabled while nothing is selected, so a template is added before its text
    // is set.
    numerator.AddTemplate();
    numerator.EditLine()->setText(QStringLiteral("Диск 1, трек /# из /@"));
    numerator.resize(460, 420);
    SaveScreenshot(numerator, QStringLiteral("NumeratorDlgEx"));
}
