/*
 * Drives a five-row list in editor mode with key, mouse and clipboard input and checks two things:
 * which rows and columns the list holds selected, and which values the records end up with.
 * SelectCells picks rows and columns, and an edit, cut or paste acts on the cells where they
 * cross. A change has to arrive as one undo step, so several tests call UndoStep, compare the old
 * values and then ask CanUndoPlayListChange. Cells of a template or path column can be selected,
 * yet their records must stay as they were.
 */
#include "EditorModeFixture.h"

#include "Screenshot.h"
#include "views/list/KXListCellEditor.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Types Cyrillic text into a widget (QTest knows only Latin keys).
void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // Key code 0 leaves the receiver just the text to go by. sendEvent delivers at once, so a
        // later character meets whatever an earlier one changed, such as an open editor.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

TEST_F(EditorModeTest, EditorModeIsRefusedWhileTheListIsNotEditable)
{
    list->SetEditable(false);
    EXPECT_EQ(list->WorkMode(), wmPlayList) << "Editable False leaves editor mode";
    // Both ways into the mode, the call and F2, are tried while editing is off.
    list->SetWorkMode(wmEditor);
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_EQ(list->WorkMode(), wmPlayList);

    list->SetEditable(true);
    // The title column is chosen first, so finding the artist column selected after F2 shows a
    // reset and not a leftover.
    SelectCells({1}, {TitleColumn});
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_EQ(list->WorkMode(), wmEditor);
    EXPECT_EQ(list->SelectedColumnCount(), 1);
    EXPECT_TRUE(list->ColumnSelected(ArtistColumn)) << "entering editor mode selects the first column";
    EXPECT_EQ(list->FocusedColumn(), ArtistColumn);
}

TEST_F(EditorModeTest, ShiftAndCtrlClicksShapeTheColumnSelection)
{
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // list itself.
    auto click = [this](int row, int column, Qt::KeyboardModifiers modifiers) {
        const QRect cell = list->visualRect(list->Model().index(row, column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    click(1, ArtistColumn, Qt::NoModifier);
    // Shift+Right extends artist to artist and title. The plain Right then moves on from the
    // title, not from the anchor, and lands on the album alone.
    QTest::keyClick(list, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(list->SelectedColumnCount(), 2) << "Shift and an arrow extend from the anchor";
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->SelectedColumnCount(), 1);
    EXPECT_TRUE(list->ColumnSelected(AlbumColumn));
    // The plain click sets a new anchor at row 1, artist. Shift+click at row 3, album, spans the
    // rectangle between them: three rows and three columns.
    click(1, ArtistColumn, Qt::NoModifier);
    click(3, AlbumColumn, Qt::ShiftModifier);
    EXPECT_EQ(list->SelectedColumnCount(), 3);
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[1], ids[2], ids[3]}));

    click(2, TitleColumn, Qt::ControlModifier);
    EXPECT_FALSE(list->ColumnSelected(TitleColumn)) << "Ctrl on a selected row toggles the column";
    EXPECT_EQ(list->SelectedItems().size(), 3u) << "and keeps the rows";

    // A header section's position is its left edge in the header's viewport; 5 pixels further lies
    // inside the path section. Shift does not stretch the columns from the old anchor here: the
    // path column replaces them, while the rows grow from three to all five.
    const int x = list->header()->sectionViewportPosition(PathColumn) + 5;
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, 5));
    EXPECT_EQ(list->GetSelCount(), 5) << "Shift+click on a header selects the column of every row";
    EXPECT_EQ(list->SelectedColumnCount(), 1);
    EXPECT_TRUE(list->ColumnSelected(PathColumn));
}

TEST_F(EditorModeTest, CopiedCellsPasteBackAsTheSameCellsAndOneUndoTakesThemBack)
{
    // The line break inside this album is the same pair of characters that ends a row on the
    // clipboard, so the copied cell needs quotes to survive the way back.
    db().SetAlbum(ids[0], QStringLiteral("Группа\r\nкрови"));
    db().SetAlbum(ids[1], QStringLiteral("Осень"));
    SelectCells({0, 1}, {ArtistColumn, TitleColumn, AlbumColumn});
    list->cbCopy();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Кино\tЗвезда по имени Солнце\t\"Группа\r\nкрови\"\r\nДДТ\tОсень\tОсень"));

    SelectCells({3, 4}, {ArtistColumn, TitleColumn, AlbumColumn});
    ASSERT_TRUE(list->cbCanPaste());
    list->cbPaste();
    EXPECT_EQ(Cell(3, fkxAlbum), QStringLiteral("Группа\r\nкрови")) << "the quoted line break is one cell";
    EXPECT_EQ(Cell(4, fkxTitle), QStringLiteral("Осень"));
    EXPECT_EQ(Cell(4, fkxArtist), QStringLiteral("ДДТ"));

    ASSERT_TRUE(list->UndoStep());
    // Artist and album are both compared, because one step has to restore all the columns of the
    // block. The SetAlbum calls above went straight to the database and leave no step of their
    // own, hence nothing to undo afterwards.
    EXPECT_EQ(FieldColumn(fkxArtist), QStringList({"Кино", "ДДТ", "Аквариум", "Кино", "Ария"}));
    EXPECT_EQ(Cell(3, fkxAlbum), QString());
    EXPECT_FALSE(list->CanUndoPlayListChange());
}

TEST_F(EditorModeTest, PasteTilesASmallerBlockOverTheSelection)
{
    QApplication::clipboard()->setText(QStringLiteral("Сборник"));
    SelectCells({1, 2, 3}, {TitleColumn, AlbumColumn});
    list->cbPaste();
    for (int row : {1, 2, 3})
        EXPECT_EQ(Cell(row, fkxTitle) + Cell(row, fkxAlbum), QStringLiteral("СборникСборник")) << row;
    EXPECT_EQ(Cell(0, fkxTitle), QStringLiteral("Звезда по имени Солнце"));

    // The line break at the end closes the second row and does not add an empty third one. Two
    // rows over five selected give А, Б, А, Б, А: the last repeat is cut off where the selection
    // ends.
    QApplication::clipboard()->setText(QStringLiteral("А\r\nБ\r\n"));
    SelectCells({0, 1, 2, 3, 4}, {AlbumColumn});
    list->cbPaste();
    EXPECT_EQ(FieldColumn(fkxAlbum), QStringList({"А", "Б", "А", "Б", "А"}));
}

TEST_F(EditorModeTest, PasteIntoOneCellFillsTheBlockFromItAndSelectsIt)
{
    QApplication::clipboard()->setText(QStringLiteral("а1\tб1\r\nа2\tб2"));
    // With a single cell selected the block is not tiled or cut: its 2 by 2 cells spread right and
    // down from row 1, title, and the selection grows to match.
    SelectCells({1}, {TitleColumn});
    list->cbPaste();
    EXPECT_EQ(Cell(1, fkxTitle) + Cell(1, fkxAlbum) + Cell(2, fkxTitle) + Cell(2, fkxAlbum), QStringLiteral("а1б1а2б2"));
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[1], ids[2]}));
    EXPECT_TRUE(list->ColumnSelected(TitleColumn) && list->ColumnSelected(AlbumColumn));
    EXPECT_EQ(list->SelectedColumnCount(), 2);
}

TEST_F(EditorModeTest, PasteIntoColumnsThatShowNoChangeableFieldRecordsNoStep)
{
    QApplication::clipboard()->setText(QStringLiteral("C:\\Другое.mp3"));
    SelectCells({0, 1}, {TemplateColumn, PathColumn});
    list->cbPaste();
    EXPECT_EQ(Cell(0, fkxFilePath), QStringLiteral("C:\\Музыка\\000 - Звезда по имени Солнце.mp3"));
    EXPECT_FALSE(list->CanUndoPlayListChange());
}

TEST_F(EditorModeTest, CutCopiesAndClearsOnlyTheChangeableCells)
{
    SelectCells({1}, {ArtistColumn, TemplateColumn});
    list->cbCut();
    // The template's text still contains the artist, which shows that copying comes before
    // clearing.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ДДТ\tДДТ — Осень"));
    EXPECT_EQ(Cell(1, fkxArtist), QString());
    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(1, fkxArtist), QStringLiteral("ДДТ"));
}

TEST_F(EditorModeTest, TypingStartsAnEditThatEnterWritesIntoEverySelectedRecord)
{
    // Rows 0 and 3 are not neighbours, so row 1 staying empty shows that the write follows the
    // selection and not a range.
    SelectCells({0, 3}, {AlbumColumn});
    TypeText(list, QStringLiteral("Н"));
    TDBEditLink* link = list->EditLink();
    ASSERT_NE(link, nullptr);
    auto* editor = qobject_cast<QLineEdit*>(link->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Н")) << "the typed character replaces the text";
    // The rest is sent to the editor directly, since sendEvent ignores the focus. After Enter the
    // link is gone from the list, so the pointers taken above are not used again.
    TypeText(editor, QStringLiteral("очь"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list->EditLink(), nullptr);
    EXPECT_EQ(Cell(0, fkxAlbum), QStringLiteral("Ночь"));
    EXPECT_EQ(Cell(3, fkxAlbum), QStringLiteral("Ночь"));
    EXPECT_EQ(Cell(1, fkxAlbum), QString());

    ASSERT_TRUE(list->UndoStep());
    EXPECT_EQ(Cell(0, fkxAlbum) + Cell(3, fkxAlbum), QString()) << "one step takes both back";
}

TEST_F(EditorModeTest, EscCancelsAnEditAndATemplateCellOpensReadOnly)
{
    SelectCells({2}, {TitleColumn});
    ASSERT_TRUE(list->EditCell(list->Model().index(2, TitleColumn)));
    auto* editor = qobject_cast<QLineEdit*>(list->EditLink()->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Город золотой"));
    // The text is changed first so that Esc has something to throw away.
    editor->setText(QStringLiteral("Что-то другое"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(list->EditLink(), nullptr);
    EXPECT_EQ(Cell(2, fkxTitle), QStringLiteral("Город золотой"));
    EXPECT_FALSE(list->CanUndoPlayListChange());
    EXPECT_EQ(list->WorkMode(), wmEditor) << "Esc in the editor does not leave editor mode";

    const QRect cell = list->visualRect(list->Model().index(2, TemplateColumn));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_NE(list->EditLink(), nullptr);
    EXPECT_TRUE(list->EditLink()->ReadOnly());
    EXPECT_EQ(list->EditLink()->Text(), QStringLiteral("Аквариум — Город золотой"));
    // Ending a read-only edit goes the same way as a normal one but must record no step.
    list->EditLink()->EndEdit();
    EXPECT_FALSE(list->CanUndoPlayListChange());

    // The menus stand on the stack and the list just points to them; it is deleted below, before
    // they go out of scope.
    QMenu playListMenu, editorMenu;
    list->PlayListPopUpMenu = &playListMenu;
    list->EditorPopUpMenu = &editorMenu;
    EXPECT_EQ(list->CurrentPopUpMenu(), &editorMenu);
    ASSERT_TRUE(list->EditCell(list->Model().index(2, AlbumColumn)));
    EXPECT_EQ(list->CurrentPopUpMenu(), nullptr) << "no menu while a cell is edited";
    list->EditLink()->SetText(QStringLiteral("не записано"));
    delete list; // a list closed with an edit open frees its editor and writes nothing
    list = nullptr;
    EXPECT_EQ(Cell(2, fkxAlbum), QString());
}

TEST_F(EditorModeTest, Screenshot)
{
    db().SetAlbum(ids[0], QStringLiteral("Звезда по имени Солнце"));
    db().SetAlbum(ids[1], QStringLiteral("Осень"));
    db().SetAlbum(ids[2], QStringLiteral("Равноденствие"));
    db().SetAlbum(ids[3], QStringLiteral("Группа крови"));
    db().SetAlbum(ids[4], QStringLiteral("Химера"));
    host.resize(820, 260);
    list->setGeometry(0, 0, 820, 260);
    SelectCells({1, 2, 3}, {TitleColumn, AlbumColumn, TemplateColumn});
    // Focus and pending events are dealt with before the picture is taken, so it shows the list
    // laid out and focused.
    list->setFocus();
    QApplication::processEvents();
    SaveScreenshot(host, "ListEditorMode");
}

} // namespace
