// The tag editor frame: rows, groups, typing, keyboard moves, the row tools and writing the
// typed values into the files; and its picture with Cyrillic values.
#include "filework/ui/FileEditorFrame.h"

#include "filework/ui/FNToTagDialog.h"
#include "filework/ui/StringCutDlg.h"
#include "controls/IntValueEditor.h"
#include "platform/Registry.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"
#include "TagEditorTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {


// The tests act on the rows' editors as a user would and then look at one of three places: the
// model's buffer, which takes edits at once, or the catalogue and the files, which change only
// when the tags are written. Each test gets a new fixture, so songs and edits do not carry over.
class FileEditorFrame : public ::testing::Test
{
protected:
    TDBFieldID AddSong(const QString& name, const QString& artist, const QString& album, const QString& title)
    {
        return FSongs.AddSong(name, artist, album, title);
    }
    // Types into the row's editor as a user does.
    static void Type(TFieldEditorRow& row, const QString& text)
    {
        // Serves only rows whose editor is a line edit. The ASSERT leaves this helper, not the
        // calling test, and needs the helper to return void.
        auto* line = qobject_cast<QLineEdit*>(row.Editor);
        ASSERT_NE(line, nullptr);
        // Selecting first makes insert replace the old text. setText would not do as typing,
        // because it does not emit textEdited.
        line->selectAll();
        line->insert(text);
    }
    static void WriteAndWait(TFileEditorFrame& frame)
    {
        QEventLoop loop;
        // The handler is set before the write starts, so that a write that ends early is not
        // missed.
        frame.OnWriteDone = [&](TFileEditorFrame*, const TFileEditorWriteResult&) { loop.quit(); };
        frame.WriteTags();
        // The loop is entered only while a write is under way. With nothing to write, or with the
        // write already finished, quit would have come before exec and the loop would never end.
        if (frame.Model().IsWriting())
            loop.exec();
    }
    QString Host(const QString& name) const { return FSongs.Host(name); }
    // Three songs where "Звезда" stands as a whole title twice and inside an album once.
    TDBFieldIDList StarSongs()
    {
        return {AddSong("a.mp3", "Кино", "Группа крови", "Звезда"), AddSong("b.mp3", "Кино", "Звезда по имени Солнце", "Звезда"),
                AddSong("c.mp3", "ДДТ", "Это всё", "Осень")};
    }

    // Must stay above FSongs, which is built with a reference to it: members are constructed in
    // the order of declaration and destroyed in reverse.
    TTestDataSet FDataSet;
    TSongFolder FSongs{FDataSet};
};

} // namespace

// Follows typed text all the way: from the editor into the group's items when the group is left,
// then into the catalogue and the files by the write.
TEST_F(FileEditorFrame, TypingInAGroupReachesAllItsFilesAndLeavesTheRestAsTheyWere)
{
    TKXDataBase& db = FDataSet.DataBase();
    TDBFieldIDList items;
    for (int i = 0; i < 12; ++i)
        items.push_back(AddSong(QStringLiteral("%1.mp3").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Кино"),
                                i < 6 ? QStringLiteral("Группа крови") : QStringLiteral("Звезда по имени Солнце"),
                                QStringLiteral("Песня %1").arg(i)));
    // The field after the items is the one they are grouped by; the list holds the fields that get
    // a row, in order, so the artist row is captioned with "1. ".
    TFileEditorFrame frame(FDataSet, items, fkxAlbum, {fkxArtist, fkxTitle});
    frame.show();
    ASSERT_EQ(frame.Model().GroupCount(), 2);
    EXPECT_EQ(frame.CurItemIndex(), 0);
    TFieldEditorRow* artist = frame.GetEditor(fkxArtist);
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->CheckBox->text(), "1. " + FieldCaption(fkxArtist));
    EXPECT_FALSE(artist->CopyToAllButton->isVisible()) << "two groups: no copy-to-all";
    // The six titles of a group all differ, so no single value can be shown for it.
    EXPECT_TRUE(frame.GetEditor(fkxTitle)->Editor->font().italic()) << "a mixed value is marked";

    Type(*artist, QStringLiteral("Виктор Цой"));
    frame.SetCurItemIndex(1); // moving on writes what was typed into the group
    // The same editors serve each group, so this shows the second group's own artist and not the
    // text typed for the first.
    EXPECT_EQ(frame.EditorText(*artist), "Кино");
    WriteAndWait(frame);

    // The test does not assume which album comes first. It asks the model and derives its
    // expectations from the answer.
    const QString firstAlbum = frame.Model().GroupTitle(0);
    for (TDBFieldID id : items) {
        const bool inFirst = db.Album(id) == firstAlbum;
        EXPECT_EQ(db.Artist(id), inFirst ? "Виктор Цой" : "Кино");
    }
    // 00.mp3 and 11.mp3 lie in different albums, so one of them is surely in the edited group.
    EXPECT_EQ(MutagenFrame(Host(firstAlbum == "Группа крови" ? "00.mp3" : "11.mp3"), "TPE1"), "Виктор Цой");
    // If 03.mp3 is in the group nobody edited, its file was not written and no title is expected
    // in it.
    EXPECT_EQ(MutagenFrame(Host("03.mp3"), "TIT2"), firstAlbum == "Группа крови" ? "Песня 3" : "")
        << "a mixed title nobody touched keeps each file's own";
    EXPECT_FALSE(frame.DataIsChanged());

    // The main window hands the frame the list's next selection.
    ASSERT_TRUE(frame.SetItems({items[0]}));
    // One item makes one group, and the former selection leaves nothing behind in the editors.
    EXPECT_EQ(frame.Model().GroupCount(), 1);
    EXPECT_EQ(frame.EditorText(*frame.GetEditor(fkxTitle)), "Песня 0");
}

TEST_F(FileEditorFrame, EnterMovesThroughEnabledRowsAndOnToTheNextGroup)
{
    const TDBFieldIDList items{AddSong("a.mp3", "Кино", "Группа крови", "Звезда"),
                               AddSong("b.mp3", "Кино", "Группа крови", "Кукушка"),
                               AddSong("c.mp3", "ДДТ", "Это всё", "Осень")};
    // Grouping by file path puts each file in a group of its own, which gives the three groups
    // that the copy-to-all button appears with.
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxArtist, fkxAlbum, fkxTitle});
    frame.show();
    frame.activateWindow();
    // focusWidget answers only for the active window, so without activation the focus checks below
    // would have nothing to compare.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    EXPECT_TRUE(frame.GetEditor(fkxArtist)->CopyToAllButton->isVisible()) << "three groups";
    // Clearing the check box disables the middle row, so that Enter has one to pass over between
    // artist and title.
    frame.GetEditor(fkxAlbum)->CheckBox->setChecked(false);
    EXPECT_FALSE(frame.GetEditor(fkxAlbum)->Editor->isEnabled());

    QWidget* artist = frame.GetEditor(fkxArtist)->Editor;
    artist->setFocus();
    QTest::keyClick(artist, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), frame.GetEditor(fkxTitle)->Editor) << "the disabled row is skipped";
    // Title is the last enabled row, so Down goes on to group 1 and starts at its first enabled
    // row. That is the same artist widget as before, refilled with the other group's value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(frame.CurItemIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), artist);
    // Up in the first row goes back a group, from 1 to 0.
    QTest::keyClick(artist, Qt::Key_Up);
    EXPECT_EQ(frame.CurItemIndex(), 0);
}

TEST_F(FileEditorFrame, CopyToAllAndCaseToolsAskFirst)
{
    const TDBFieldIDList items{AddSong("a.mp3", "кино", "Группа крови", "Звезда"),
                               AddSong("b.mp3", "ддт", "Это всё", "Осень"),
                               AddSong("c.mp3", "аквариум", "Радио Африка", "Капитан Африка")};
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxArtist, fkxAlbum});
    frame.show();
    TScriptedQuestions questions;
    TFieldEditorRow& album = *frame.GetEditor(fkxAlbum);

    // Each answer is queued before the click that asks for it. The No comes first, so that a
    // refusal is seen to lead to a fresh question at the second click.
    questions.Answer(mrNo);
    album.CopyToAllButton->click();
    questions.Answer(mrYes);
    album.CopyToAllButton->click();
    ASSERT_EQ(questions.Asked.size(), 2);
    EXPECT_EQ(questions.Asked[0], "Копировать текущее значение во все редактируемые файлы?");
    EXPECT_FALSE(questions.Messages[0].PointAt.isEmpty()) << "asked at the editor";
    // Held by reference, so the loops below see the buffer as the tools leave it, the second one
    // after the case change.
    const TKXDataBaseBuffer& buffer = frame.Model().Buffer();
    // Group 0 is the one shown, so its album is the value that must now stand in each item.
    for (TDBFieldID id : buffer.AllItem())
        EXPECT_EQ(buffer.Album(id), frame.Model().Value(0, fkxAlbum));

    questions.Answer(mrYes);
    // The action is picked by its place in the menu, the fourth entry; a change in the menu's
    // order breaks this line, and the question checked next shows which action ran.
    frame.GetEditor(fkxArtist)->ToolsButton->menu()->actions().at(3)->trigger();
    EXPECT_EQ(questions.Asked.last(),
              "Выполнить действие <b>\"Первая Буква Каждого Слова Заглавная\"</b> для всех редактируемых файлов?");
    QStringList artists;
    for (TDBFieldID id : buffer.AllItem())
        artists << buffer.Artist(id);
    // Sorted because the items need not come in the order they were added.
    artists.sort();
    EXPECT_EQ(artists, (QStringList{"Аквариум", "Ддт", "Кино"}));
}

TEST_F(FileEditorFrame, StringCutDialogOverTheFrameIsModalWithOkAndCancelOnly)
{
    const TDBFieldIDList items{AddSong("a.mp3", "Кино", "Группа крови", "01 Звезда")};
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxTitle, fkxArtist});
    frame.show();
    // An ASSERT inside the timer's lambda leaves only the lambda. The flag lets the test itself
    // notice that the dialog's steps did not run to the end.
    bool seen = false;
    // ShowStringCutDlg blocks until the dialog closes, so the steps that work it are queued
    // beforehand.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TStringCutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_FALSE(dialog->ApplyButton()->isVisible());
        // Three characters go from the left: "01 Звезда" loses "01 " and becomes "Звезда", while
        // "Кино" becomes "о".
        dialog->LeftCut()->SetValue(3);
        dialog->ResetCheck()->setChecked(true);
        dialog->OkButton()->click();
    });
    ShowStringCutDlg(frame);
    ASSERT_TRUE(seen);
    EXPECT_EQ(frame.EditorText(*frame.GetEditor(fkxTitle)), "Звезда");
    EXPECT_EQ(frame.EditorText(*frame.GetEditor(fkxArtist)), "о") << "every row's field is cut";
}

TEST_F(FileEditorFrame, ConfigKeepsTheEnabledRowsPerMasterField)
{
    const TDBFieldIDList items{AddSong("a.mp3", "Кино", "Группа крови", "Звезда")};
    {
        // The inner scope destroys this frame before the next one is built, so the cleared check
        // box can come back only from the stored configuration.
        TFileEditorFrame frame(FDataSet, items, fkxAlbum, {fkxArtist, fkxTitle});
        frame.GetEditor(fkxTitle)->CheckBox->setChecked(false);
        frame.SaveConfig();
    }
    TFileEditorFrame again(FDataSet, items, fkxAlbum, {fkxArtist, fkxTitle});
    EXPECT_TRUE(again.GetEditor(fkxArtist)->CheckBox->isChecked());
    EXPECT_FALSE(again.GetEditor(fkxTitle)->CheckBox->isChecked());
    // Another master field has its own configuration, so the title row is still checked here.
    TFileEditorFrame otherMaster(FDataSet, items, fkxFilePath, {fkxArtist, fkxTitle});
    EXPECT_TRUE(otherMaster.GetEditor(fkxTitle)->CheckBox->isChecked());

    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    // The key's name ends in the master field's number. It is removed so that other frames grouped
    // by album start with their rows enabled again.
    registry.DeleteKey(QStringLiteral("Software\\BROX\\Korvex\\TagEditor_%1").arg(int(fkxAlbum)));
}

TEST_F(FileEditorFrame, Screenshot)
{
    const TDBFieldIDList items{
        AddSong("a.mp3", "Кино", "Группа крови", "Звезда по имени Солнце"),
        AddSong("b.mp3", "Кино", "Группа крови", "Спокойная ночь"),
        AddSong("c.mp3", "Аквариум", "Радио Африка", "Капитан Африка")};
    TKXDataBase& db = FDataSet.DataBase();
    // These fields are filled before the frame is built, so the picture shows rows with values.
    for (TDBFieldID id : items) {
        db.ChangeFieldValue(fkxDate, id, QStringLiteral("1988"));
        db.ChangeFieldValue(fkxGenre, id, QStringLiteral("Рок"));
        db.ChangeFieldValue(fkxComment, id, QStringLiteral("Записано в студии «Мелодия», Ленинград"));
    }
    FDataSet.TagFormats = {QStringLiteral("%2\\%4 - %3\\%7 - %1")};
    // No list of fields is passed, so the frame uses its own set of rows for the picture.
    TFileEditorFrame frame(FDataSet, items, fkxAlbum);
    frame.resize(760, 720);
    SaveScreenshot(frame, QStringLiteral("FileEditorFrame"));
}

TEST_F(FileEditorFrame, FindGoesThroughTheGroupsAndReplaceAsksAtEachOccurrence)
{
    const TDBFieldIDList items = StarSongs();
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxAlbum, fkxTitle});
    frame.show();
    TScriptedQuestions questions;
    // The text is lower case and still finds "Звезда", as case does not count unless the option is
    // set. Group 0 has no match in its album, so the first hit is its title.
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    frame.Find(false);
    EXPECT_EQ(frame.CurItemIndex(), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(frame.GetEditor(fkxTitle)->Editor)->selectedText(), "Звезда");
    // The next hit is the start of "Звезда по имени Солнце"; just the matching part is selected,
    // not the whole album.
    frame.FindNext();
    EXPECT_EQ(frame.CurItemIndex(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(frame.GetEditor(fkxAlbum)->Editor)->selectedText(), "Звезда");
    // The first of these two calls reaches the title of group 1. The second finds nothing more in
    // group 2 and ends where the search began.
    frame.FindNext();
    frame.FindNext();
    EXPECT_EQ(frame.CurItemIndex(), 0) << "past the last one: the group where the search began";

    // Five answers in the order of asking: the text, its replacement, then one for each
    // occurrence. No goes to the title of group 0, Yes to the album of group 1 and Cancel to the
    // title of group 1.
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    questions.Answer(std::optional<QString>(QStringLiteral("Комета")));
    questions.Answer(mrNo);
    questions.Answer(mrYes);
    questions.Answer(mrCancel);
    frame.Find(true);
    EXPECT_EQ(questions.Asked.last(), "Заменить это вхождение <b>звезда</b>?");
    const TFileEditorModel& model = frame.Model();
    EXPECT_EQ(model.Value(0, fkxTitle), "Звезда") << "No leaves it";
    EXPECT_EQ(model.Value(1, fkxAlbum), "Комета по имени Солнце");
    EXPECT_EQ(model.Value(1, fkxTitle), "Звезда") << "Cancel stops";
    EXPECT_EQ(frame.CurItemIndex(), 0);

    // Two occurrences are left, one title in each of groups 0 and 1. Yes to all is given at the
    // first and covers the second without another question.
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    questions.Answer(std::optional<QString>(QStringLiteral("Луна")));
    questions.Answer(mrYesToAll);
    frame.Find(true);
    EXPECT_EQ(model.Value(0, fkxTitle), "Луна");
    EXPECT_EQ(model.Value(1, fkxTitle), "Луна");
}

TEST_F(FileEditorFrame, FindOptionsChooseCaseWholeValuesTheStartAndWhetherToAsk)
{
    const TDBFieldIDList items = StarSongs();
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxAlbum, fkxTitle});
    frame.show();
    TScriptedQuestions questions;
    // An empty result means that the search marked nothing in that field's editor.
    auto selected = [&frame](TFields field) {
        return qobject_cast<QLineEdit*>(frame.GetEditor(field)->Editor)->selectedText();
    };

    frame.FindReplaceOptions.CaseSens = true;
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    frame.Find(false);
    EXPECT_TRUE(selected(fkxTitle).isEmpty()) << "no value holds the lower-case text";

    frame.FindReplaceOptions.CaseSens = false;
    // The whole value has to equal the text, so the hits are the titles of groups 0 and 1, and the
    // album between them is passed over.
    frame.FindReplaceOptions.WholeWord = true;
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    frame.Find(false);
    frame.FindNext();
    EXPECT_EQ(frame.CurItemIndex(), 1);
    EXPECT_EQ(selected(fkxTitle), "Звезда") << "the album only starts with the text";

    // From the cursor: the search begins in the focused editor of the shown group.
    frame.FindReplaceOptions.WholeWord = false;
    frame.FindReplaceOptions.FromCursor = true;
    // The group is shown before the cursor is placed, because showing it puts new text into the
    // editors.
    frame.SetCurItemIndex(1);
    auto* album = qobject_cast<QLineEdit*>(frame.GetEditor(fkxAlbum)->Editor);
    album->setFocus();
    // Position 1 is just past the beginning of the album's only occurrence, so the search goes on
    // to the title of the same group.
    album->setCursorPosition(1);
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    frame.Find(false);
    EXPECT_EQ(frame.CurItemIndex(), 1);
    EXPECT_EQ(selected(fkxTitle), "Звезда") << "the album's occurrence lies before the cursor";

    // Without the prompt every occurrence goes at once, from the first group.
    frame.FindReplaceOptions.FromCursor = false;
    frame.FindReplaceOptions.ReplacePrompt = false;
    questions.Answer(std::optional<QString>(QStringLiteral("звезда")));
    questions.Answer(std::optional<QString>(QStringLiteral("Луна")));
    // Taken before the run, so that the difference counts only the questions of this replacement.
    const int asked = int(questions.Asked.size());
    frame.Find(true);
    EXPECT_EQ(int(questions.Asked.size()), asked + 2) << "only the two texts were asked";
    EXPECT_EQ(frame.Model().Value(0, fkxTitle), "Луна");
    EXPECT_EQ(frame.Model().Value(1, fkxAlbum), "Луна по имени Солнце");
}

TEST_F(FileEditorFrame, ArtistAndAlbumEditorsCompleteFromTheCataloguesValues)
{
    // These two songs are not among the edited items, which shows that the suggestions come from
    // the whole catalogue.
    AddSong("x.mp3", "Кипелов", "Реки времён", "Я свободен");
    AddSong("y.mp3", "Кино", "Группа крови", "Кукушка");
    const TDBFieldIDList items{AddSong("a.mp3", "ДДТ", "Осень", "Осень")};
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxArtist, fkxAlbum, fkxTitle});
    frame.show();
    auto* artist = qobject_cast<QLineEdit*>(frame.GetEditor(fkxArtist)->Editor);
    ASSERT_NE(artist->completer(), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(frame.GetEditor(fkxTitle)->Editor)->completer(), nullptr);
    artist->setFocus();
    // The test does not wait for the window to become active, so setFocus alone may bring no focus
    // event. It is sent by hand because the suggestions are looked up when the editor gets the
    // focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(artist, &focusIn);
    // The prefix fits "Кино" and "Кипелов" whatever the case, but not "ДДТ"; "Кино" comes first
    // since н precedes п.
    artist->completer()->setCompletionPrefix(QStringLiteral("ки"));
    EXPECT_EQ(artist->completer()->completionCount(), 2);
    EXPECT_EQ(artist->completer()->currentCompletion(), "Кино");
}

TEST_F(FileEditorFrame, TheFileNameButtonAppliesThePickedTemplateToEveryGroup)
{
    // Set before the button is used, since the dialog lists these templates; row 1 below is "%2 -
    // %1".
    FDataSet.TagFormats = {QStringLiteral("%1"), QStringLiteral("%2 - %1")};
    // All fields are empty, so any value found later was taken from a file name.
    const TDBFieldIDList items{AddSong("Кино - Звезда.mp3", "", "", ""), AddSong("ДДТ - Осень.mp3", "", "", "")};
    TFileEditorFrame frame(FDataSet, items, fkxFilePath, {fkxArtist, fkxTitle});
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TFNToTagDialog*>(widget); dialog && dialog->isVisible()) {
                dialog->TemplateList()->setCurrentRow(1);
                dialog->FieldSelector()->setCurrentIndex(FieldDisplayIndex(fkxFilePath));
                // Without this check only the shown group would be meant; the test needs both
                // filled.
                dialog->ApplyToAllCheck()->setChecked(true);
                dialog->OkButton()->click();
            }
    });
    frame.PickFNToTag();
    QStringList filled;
    for (int group = 0; group < 2; ++group)
        filled << frame.Model().Value(group, fkxArtist) + u'/' + frame.Model().Value(group, fkxTitle);
    // "Кино - Звезда" splits at " - " into the artist for %2 and the title for %1. The pairs are
    // sorted because the order of the groups is not what is tested.
    filled.sort();
    EXPECT_EQ(filled, (QStringList{QStringLiteral("ДДТ/Осень"), QStringLiteral("Кино/Звезда")}));
}
