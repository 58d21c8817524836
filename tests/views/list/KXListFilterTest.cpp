/*
 * Checks which rows a list shows for a filter text and how the box and the settings dialog feed
 * that text and its settings to the list. Mode, fields and case are shared through
 * ListFilterSetting, while the text belongs to the list; changed settings take effect at the next
 * SetFilterStr. Tests fill the list, filter it and compare the rows left, or type into it and
 * follow the box that opens. Closed boxes and dialogs are deleted later, so tests send the
 * deferred deletions before they check that one is gone.
 */
#include "SongListFixture.h"
#include "Screenshot.h"

#include "views/list/KXFindSettingsDlg.h"
#include "views/list/KXListFilterFrame.h"

#include "templates/KXTemplateList.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using ListFilterTest = SongListTest;

// Types Cyrillic text as the keyboard does: key events that carry their characters.
void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // The focused widget is looked up again for every character: once the first has opened a
        // box that takes the focus, the next goes there. The given widget serves when nothing has
        // the focus.
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : widget, &press);
    }
}

TEST_F(ListFilterTest, LongerTextNarrowsAndShorterTextTestsEveryRowAgain)
{
    ListFilterSetting().Fields = {fkxArtist};
    FillAll();
    list->SetFilterStr("к");
    EXPECT_EQ(Artists(), (QStringList{"Кино", "Аквариум", "Кино"}));
    list->SetFilterStr("ки");
    EXPECT_EQ(Artists(), (QStringList{"Кино", "Кино"}));
    // "ки" had hidden Аквариум, so going back to "к" cannot work from the rows on screen.
    list->SetFilterStr("к");
    EXPECT_EQ(Artists(), (QStringList{"Кино", "Аквариум", "Кино"}));
    list->SetFilterStr("");
    EXPECT_EQ(list->Model().rowCount(), 5);
}

TEST_F(ListFilterTest, ANarrowingPassTestsOnlyTheRowsShownBefore)
{
    ListFilterSetting().Fields = {fkxArtist};
    TKXListFilterPass pass(db(), "к", ListFilterSetting(), {});
    const std::vector<char> all = pass.Run(ids);
    EXPECT_EQ(all, (std::vector<char>{1, 0, 1, 1, 0}));
    // Row 0 fits the text but was hidden before, so it is skipped and stays 0. Rows 1 and 4 were
    // shown and fail the test.
    const std::vector<char> before{0, 1, 1, 1, 1};
    const std::vector<char> narrowed = pass.Run(ids, &before);
    EXPECT_EQ(narrowed, (std::vector<char>{0, 0, 1, 1, 0}));
}

TEST_F(ListFilterTest, ARegularExpressionTestsEveryRowOnEveryKeystroke)
{
    FillAll();
    list->SetFilterMode(fmoRegExp);
    list->SetFilterStr("^Ки");
    EXPECT_EQ(Artists(), (QStringList{"Кино", "Кино"}));
    list->SetFilterStr("^Ки|ДДТ"); // begins with the previous text, yet shows a row it had hidden
    EXPECT_EQ(Artists(), (QStringList{"Кино", "ДДТ", "Кино"}));
}

TEST_F(ListFilterTest, BadAndCatastrophicPatternsShowNoRowsAndReturn)
{
    TKXMultiQueryParam query;
    const TDBFieldID long_ = db().AddFile("C:\\Музыка\\aaaa.mp3", query);
    // Forty letters and a final "!" let nested repeats such as (a+)+$ split the run in about 2^39
    // ways before they can fail. Such a pattern has to come back with no rows, just as the
    // unclosed bracket does.
    db().SetTitle(long_, QString(40, u'a') + u'!');
    ids.push_back(long_);
    FillAll();
    list->SetFilterMode(fmoRegExp);
    for (const char* pattern : {"(", "(a+)+$", "(a|aa)+(b|c)"}) {
        list->SetFilterStr(QString::fromLatin1(pattern));
        EXPECT_EQ(list->Model().rowCount(), 0) << pattern;
    }
}

TEST_F(ListFilterTest, AnEmptySharedFieldSetSearchesTheFieldColumnsButNoTemplateColumn)
{
    // Add returns a number that SetColumnSet takes in place of a field, which makes this a
    // template column showing the title.
    const int32_t title = document->FormatStrList()->Add("%1");
    list->SetColumnSet({{fkxArtist, 150}, {title, 250}});
    FillAll();
    list->SetFilterFields({});
    list->SetFilterStr("Осень");
    EXPECT_EQ(list->Model().rowCount(), 0) << "the title is only in a template column";
    list->SetFilterStr("ДДТ");
    EXPECT_EQ(Artists(), QStringList{"ДДТ"});
}

TEST_F(ListFilterTest, RecordsTheCatalogueHidesStayHiddenUnderAnyText)
{
    db().SetHiden(ids[0], true);
    db().SetShowHiden(false);
    FillAll();
    for (const char* text : {"Кино", "", "о"}) {
        list->SetFilterStr(QString::fromUtf8(text));
        EXPECT_FALSE(list->SelectedItems().size()); // nothing selected by filtering
        for (int row = 0; row < list->Model().rowCount(); ++row)
            EXPECT_NE(list->GetNodeID(Row(row)), ids[0]) << text;
    }
    // Showing hidden records takes effect here with the next text: rows 0 and 3 are both Кино.
    db().SetShowHiden(true);
    list->SetFilterStr("Кино");
    EXPECT_EQ(list->Model().rowCount(), 2) << "shown again, the record is tested again";
}

TEST_F(ListFilterTest, NewSettingsWaitForTheNextFiltering)
{
    FillAll();
    list->SetFilterStr("Осень");
    ASSERT_EQ(list->Model().rowCount(), 1);
    // No artist equals "Осень", so the one row still shown proves that the list was not filtered
    // again.
    list->ChangeFilterSetings({fkxArtist}, fmEq, false);
    EXPECT_EQ(list->Model().rowCount(), 1);
    EXPECT_EQ(list->FilterMode(), fmoEquals);
    // The bad mode is ignored on its own; the case flag from the same call is taken.
    list->ChangeFilterSetings({fkxArtist}, 9, true); // not a mode: the mode stays
    EXPECT_EQ(list->FilterMode(), fmoEquals);
    EXPECT_TRUE(list->FilterCaseSens());
    list->SetFilterStr("");
    list->SetFilterStr("Кино");
    EXPECT_EQ(Titles(), (QStringList{"Звезда по имени Солнце", "Группа крови"}));
}

TEST_F(ListFilterTest, TypingInTheListOpensTheBoxAndClearingItShowsAllAndClosesIt)
{
    FillAll();
    list->setFocus();
    TypeText(list, "ки");
    auto* box = qobject_cast<TListFilterFrame*>(list->FilterField());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->FilterEdit1()->text(), "ки");
    EXPECT_EQ(list->FilterStr(), "ки");
    EXPECT_EQ(list->Model().rowCount(), 2);
    // The box sits in the lower right corner, 24 pixels from the right edge and 6 from the bottom.
    EXPECT_EQ(box->x(), list->width() - box->width() - 24);
    EXPECT_EQ(box->y(), list->height() - box->height() - 6);
    QTest::keyClick(box->FilterEdit1(), Qt::Key_Down); // moves in the list, not the edit
    EXPECT_EQ(box->FilterEdit1()->text(), "ки");
    box->FilterEdit1()->clear();
    QApplication::processEvents();
    // processEvents does not carry out deleteLater, so the deferred deletion is sent by hand;
    // without it the box could still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->FilterField(), nullptr);
    EXPECT_EQ(list->Model().rowCount(), 5);
}

TEST_F(ListFilterTest, EscAndTheCloseButtonShowEveryRowAgain)
{
    FillAll();
    list->setFocus();
    TypeText(list, "ддт");
    ASSERT_EQ(list->Model().rowCount(), 1);
    // Esc goes to the list itself, not to the box's edit, and still closes the box.
    QTest::keyClick(list, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->FilterField(), nullptr);
    EXPECT_EQ(list->Model().rowCount(), 5);

    TypeText(list, "а");
    auto* box = qobject_cast<TListFilterFrame*>(list->FilterField());
    ASSERT_NE(box, nullptr);
    box->CloseButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->FilterField(), nullptr);
    EXPECT_EQ(list->FilterStr(), "");
    EXPECT_EQ(list->Model().rowCount(), 5);
}

TEST_F(ListFilterTest, TheSettingsDialogShowsTheSharedModeAndGivesItsAnswerToTheList)
{
    // Pairs a mode of the list with the dialog's own constant for it and the caption its button
    // must carry.
    struct TCase { uint8_t Mode; TFinderWorkMode Checked; const char* Caption; };
    for (const TCase& c : {TCase{fmoRegExp, fmRegExp, "Регулярное выражение"},
                           TCase{fmoWholeWords, fmWholeWord, "Слово целиком"}}) {
        ListFilterSetting().Mode = c.Mode;
        // QPointer turns null when the dialog is destroyed, which is how the check after reject
        // can tell.
        QPointer<TFindSettingsDlg> dialog = ShowListFilterSettings(list);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->ModeButton(c.Checked)->isChecked());
        EXPECT_EQ(dialog->ModeButton(c.Checked)->text(), QString::fromUtf8(c.Caption));
        // Both sets are sorted because the comparison is by position and their order does not
        // matter.
        TFieldSet checked = dialog->FieldSet(), shared = DefaultListFilterFields();
        std::sort(checked.begin(), checked.end());
        std::sort(shared.begin(), shared.end());
        EXPECT_EQ(checked, shared);
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog);
        EXPECT_EQ(ListFilterSetting().Mode, c.Mode) << "cancel changes nothing";
    }
    QPointer<TFindSettingsDlg> dialog = ShowListFilterSettings(list);
    dialog->SetFieldSet({fkxTitle});
    dialog->ModeButton(fmBeginer)->setChecked(true);
    dialog->SetCaseSens(true);
    // Accepting writes the shared settings at once; they are read back without running any events.
    dialog->accept();
    EXPECT_EQ(ListFilterSetting().Fields, TFieldSet{fkxTitle});
    EXPECT_EQ(ListFilterSetting().Mode, fmoBegins);
    EXPECT_TRUE(ListFilterSetting().CaseSens);
}

TEST_F(ListFilterTest, Screenshots)
{
    FillAll();
    list->setFocus();
    TypeText(list, "ки");
    SaveScreenshot(host, "ListFilterBox");
    // The mode is set before the dialog opens, because the dialog takes its checked button from it
    // then.
    ListFilterSetting().Mode = fmoRegExp;
    TFindSettingsDlg* dialog = ShowListFilterSettings(list);
    SaveScreenshot(*dialog, "TFindSettingsDlg");
    dialog->reject();
}

} // namespace
