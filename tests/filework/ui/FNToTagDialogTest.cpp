// The file-name template dialog in its modal forms, and the legend of template codes.
#include "FileOpTestSupport.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include "filework/ui/FNToTagDialog.h"
#include "filework/ui/FieldPrewiewDlg.h"
#include "platform/RegIniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Presses a button of the modal dialog that the entry routine is about to open.
void PressWhenShown(const std::function<void(TFNToTagDialog&)>& act)
{
    // A zero timer waits for an event loop, and the first one to run is the modal loop inside the
    // entry routine; calling act at once would find no dialog. The lambda holds its own copy of
    // act, because the caller's temporary is gone by the time the timer fires. Each act has to end
    // with reject or OK, or the modal call keeps waiting.
    QTimer::singleShot(0, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TFNToTagDialog*>(widget); dialog && dialog->isVisible())
                act(*dialog);
    });
}

// Three runs share one pattern: the steps are queued first, then the blocking call runs them. The
// result is -10 after a cancel, the chosen row after OK, and -1 when OK finds no row to choose.
TEST(FNToTagDialog, TheCallersListChangesOnlyWhenATemplateIsChosen)
{
    QStringList templates = {QStringLiteral("%2 - %1"), QStringLiteral("%n. %1")};
    PressWhenShown([](TFNToTagDialog& dialog) {
        dialog.DeleteSelected();
        dialog.reject();
    });
    // The deleted row left only the dialog's working copy. Cancel throws that copy away, so the
    // caller still has both templates.
    EXPECT_EQ(ShowFileNameTemplates(templates), -10);
    EXPECT_EQ(templates.size(), 2);

    PressWhenShown([](TFNToTagDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Шаблоны имени файла"));
        EXPECT_TRUE(dialog.FieldSelector()->isHidden());
        EXPECT_EQ(dialog.TemplateList()->currentRow(), 0) << "the first template is chosen on show";
        // The hook supplies the text that NewTemplate adds, so the test needs nobody to type it.
        dialog.EditTemplateText = [](const QString&) { return std::optional<QString>(QStringLiteral("%4 - %1")); };
        dialog.NewTemplate();
        // The list held rows 0 and 1, so the new template stands at row 2, and 2 is what the call
        // returns.
        dialog.TemplateList()->setCurrentRow(2);
        dialog.OkButton()->click();
    });
    EXPECT_EQ(ShowFileNameTemplates(templates), 2);
    EXPECT_EQ(templates, (QStringList{QStringLiteral("%2 - %1"), QStringLiteral("%n. %1"), QStringLiteral("%4 - %1")}));

    // With no templates there is no current row: editing and deleting are off, but OK still closes
    // the dialog.
    QStringList none;
    PressWhenShown([](TFNToTagDialog& dialog) {
        EXPECT_FALSE(dialog.EditAction()->isEnabled());
        EXPECT_FALSE(dialog.DeleteAction()->isEnabled());
        dialog.OkButton()->click();
    });
    EXPECT_EQ(ShowFileNameTemplates(none), -1);
    EXPECT_TRUE(none.isEmpty());
}

TEST(FNToTagDialog, TagEditorFormGivesItsFieldAndCheckAlsoWhenCancelled)
{
    QStringList templates = {QStringLiteral("%2 - %1")};
    TFields field = fkxNull;
    // Starts as true so that the test sees both directions: the check box takes the caller's
    // value, and the caller gets the changed one back.
    bool applyToAll = true;
    PressWhenShown([](TFNToTagDialog& dialog) {
        EXPECT_TRUE(dialog.ApplyToAllCheck()->isChecked());
        // The selector is indexed by display position, so the field is converted with
        // FieldDisplayIndex and not cast to a number.
        dialog.FieldSelector()->setCurrentIndex(FieldDisplayIndex(fkxComment));
        dialog.ApplyToAllCheck()->setChecked(false);
        dialog.reject();
    });
    // Cancel gives -10, yet both reference arguments are written: field goes from fkxNull to
    // fkxComment and applyToAll from true to false.
    EXPECT_EQ(ShowFNToTagForEditor(templates, field, applyToAll), -10);
    EXPECT_EQ(field, fkxComment);
    EXPECT_FALSE(applyToAll);
}

TEST(FNToTagDialog, TheListsToolWindowAppliesAndWritesTheDocumentsListAtEachApply)
{
    // The call below returns while the window is open, and each apply writes into this list later,
    // so it must outlive the window. The same holds for calls, which the handler captures by
    // reference.
    QStringList templates = {QStringLiteral("%2 - %1")};
    struct TCall { QString Shablon; TFields Field; bool SelColOnly; bool RemoveSpaces; };
    std::vector<TCall> calls;
    // QPointer becomes null when its object is destroyed, which lets the last check see the
    // deletion; a plain pointer would dangle there.
    QPointer<TFNToTagDialog> dialog = ShowFNToTagDialog(
        templates,
        [&calls](const QString& shablon, TFields field, bool selColOnly, bool removeSpaces) {
            calls.push_back({shablon, field, selColOnly, removeSpaces});
            return true;
        },
        nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible()) << "shown without waiting";
    EXPECT_FALSE(dialog->ApplyButton()->isHidden());
    EXPECT_FALSE(dialog->SelColumnsCheck()->isHidden());
    EXPECT_TRUE(dialog->ApplyToAllCheck()->isHidden());

    dialog->EditTemplateText = [](const QString&) { return std::optional<QString>(QStringLiteral("%n. %1")); };
    dialog->NewTemplate();
    // The list had one template, so the one just added is row 1.
    dialog->TemplateList()->setCurrentRow(1);
    dialog->FieldSelector()->setCurrentIndex(FieldDisplayIndex(fkxComment));
    dialog->SelColumnsCheck()->setChecked(true);
    dialog->ApplyButton()->click();
    EXPECT_EQ(templates, (QStringList{QStringLiteral("%2 - %1"), QStringLiteral("%n. %1")}));
    // Stops the test here if the handler did not run, since calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Shablon, QStringLiteral("%n. %1"));
    EXPECT_EQ(calls[0].Field, fkxComment);
    EXPECT_TRUE(calls[0].SelColOnly);
    EXPECT_TRUE(dialog->isVisible()) << "the window stays after applying";
    SaveScreenshot(*dialog, QStringLiteral("FNToTagDialogTool"));

    // This deletion comes after the apply, so it touches the working copy alone and reject drops
    // it: the caller's list keeps its 2 entries.
    dialog->DeleteSelected();
    dialog->reject();
    EXPECT_EQ(templates.size(), 2) << "cancel keeps what the last apply wrote";
    // A deferred delete waits for an event loop, and none runs in this test, so the posted
    // deletion is delivered by hand before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog) << "freed when closed";
}

TEST(FNToTagDialog, WithoutStoredSettingsRemoveSpacesIsOnAndTheFilePathIsChosen)
{
    // Values stored by an earlier run would hide the defaults, so the section has to be erased
    // before the dialog is constructed.
    TRegIniFile(QStringLiteral("Software\\BROX\\Korvex")).EraseSection(QStringLiteral("TFNToTagDialog"));
    TFNToTagDialog dialog(fnfTagEditor, {});
    EXPECT_TRUE(dialog.RemoveSpacesCheck()->isChecked());
    EXPECT_FALSE(dialog.SelColumnsCheck()->isChecked());
    EXPECT_EQ(dialog.SelectedField(), fkxFilePath);
    EXPECT_EQ(dialog.FieldSelector()->count(), int(FieldDisplayOrder().size()));
}

TEST(FNToTagDialog, DeletingSelectsTheSameRowOrTheNewLastOne)
{
    TFNToTagDialog dialog(fnfFileNameTemplates, {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3")});
    dialog.TemplateList()->setCurrentRow(0);
    // Row 0 of three goes and "%2" moves up into its place, so the selection stays at row 0.
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.TemplateList()->currentRow(), 0);
    EXPECT_EQ(dialog.WorkingCopy(), (QStringList{QStringLiteral("%2"), QStringLiteral("%3")}));
    // Now the last of two rows is deleted. Row 1 no longer exists, so the selection falls back to
    // row 0; deleting that one too leaves -1.
    dialog.TemplateList()->setCurrentRow(1);
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.TemplateList()->currentRow(), 0);
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.TemplateList()->currentRow(), -1);
    EXPECT_FALSE(dialog.DeleteAction()->isEnabled());
}

TEST(FNToTagDialog, FilesLoadWithoutRepeatsAndOverwritingIsAsked)
{
    TFileOpFolder folder;
    // Of the five lines only "%2 - %1" is new: "%A - %1" and "%a - %1" both equal the template
    // already listed, as case is ignored, the blank line is skipped, and the last line repeats the
    // first.
    folder.Write(QStringLiteral("шаблоны.txt"), "%2 - %1\n%A - %1\n\n%a - %1\n%2 - %1\n");
    TFNToTagDialog dialog(fnfFileNameTemplates, {QStringLiteral("%a - %1")});
    TScriptedQuestions questions;
    questions.Answer(QStringList{folder.Win(QStringLiteral("шаблоны.txt"))});
    dialog.LoadFromFile();
    EXPECT_EQ(dialog.WorkingCopy(), (QStringList{QStringLiteral("%a - %1"), QStringLiteral("%2 - %1")}));

    // Answers are queued in the order of the questions: first the file name, then whether to
    // overwrite.
    questions.Answer(QStringList{folder.Win(QStringLiteral("шаблоны.txt"))});
    questions.Answer(mrNo);
    dialog.SaveToFile();
    EXPECT_EQ(questions.Messages.back().Caption, QStringLiteral("Перезапись файла"));
    // Seven characters are the whole first template. A save would have put "%a - %1" there, so
    // this tells the old content from the new.
    EXPECT_EQ(folder.Read(QStringLiteral("шаблоны.txt")).left(7), "%2 - %1") << "No writes nothing";
    questions.Answer(QStringList{folder.Win(QStringLiteral("шаблоны.txt"))});
    questions.Answer(mrYes);
    dialog.SaveToFile();
    EXPECT_EQ(folder.Read(QStringLiteral("шаблоны.txt")), "%a - %1\n%2 - %1\n");

    // The file does not exist; mrOk closes the error message, and the working copy keeps its two
    // templates.
    questions.Answer(QStringList{folder.Win(QStringLiteral("нет такого.txt"))});
    questions.Answer(mrOk);
    dialog.LoadFromFile();
    EXPECT_EQ(dialog.WorkingCopy().size(), 2);
    EXPECT_TRUE(questions.Asked.constLast().startsWith(QStringLiteral("Не удалось открыть файл")));
}

TEST(FieldPrewiewDlg, ListsEveryFieldAndTurnsIntoHtmlRowsOnShiftF12)
{
    TFieldPrewiewDlg dialog;
    const QStringList lines = dialog.FieldsMemo()->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), int(FieldDisplayOrder().size()));
    EXPECT_EQ(lines.first(), FieldCaption(FieldDisplayOrder().front()) + QStringLiteral(" - %") +
                                 FieldToTemplateChar(FieldDisplayOrder().front()));
    EXPECT_EQ(dialog.StatisticsMemo()->toPlainText().split(u'\n').size(), 8);
    // The key goes to the memo itself, where the text is replaced in place; the row count must
    // stay the same, one per field.
    QTest::keyClick(dialog.FieldsMemo(), Qt::Key_F12, Qt::ShiftModifier);
    const QStringList rows = dialog.FieldsMemo()->toPlainText().split(u'\n');
    ASSERT_EQ(rows.size(), lines.size());
    const QString c = FieldToTemplateChar(FieldDisplayOrder().front());
    // The doubled percent sign is expected as it stands, because no formatting call folds it into
    // one.
    EXPECT_EQ(rows.first(), QStringLiteral("<tr bgcolor=\"white\"><td align=\"left\" valign=\"middle\"><b><font size=1>") +
                                FieldCaption(FieldDisplayOrder().front()) +
                                QStringLiteral("</font></b></td><td width=50%%><font size=1><a href=\"f_") + c +
                                QStringLiteral("\">%") + c + QStringLiteral("</a></font></td></tr>"));
}

// Nothing is asserted here; the two dialog forms and the legend are only drawn for their pictures.
TEST(FNToTagDialog, Screenshots)
{
    TFNToTagDialog names(fnfFileNameTemplates,
                         {QStringLiteral("%2 - %1"), QStringLiteral("%n. %2 - %1"), QStringLiteral("%4 - %n - %1")});
    SaveScreenshot(names, QStringLiteral("FNToTagDialog"));
    TFNToTagDialog editor(fnfTagEditor, {QStringLiteral("%2 - %1"), QStringLiteral("%n. %1")});
    SaveScreenshot(editor, QStringLiteral("FNToTagDialogEditor"));
    TFieldPrewiewDlg legend;
    SaveScreenshot(legend, QStringLiteral("FieldPrewiewDlg"));
}

} // namespace
