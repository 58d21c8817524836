/*
 * Runs one in-place edit of a list cell, from creating the editor widget to writing its text to
 * the selected items. PrepareEdit must succeed before BeginEdit shows the editor; after that, keys
 * and focus changes seen by eventFilter lead to EndEdit, which writes, or CancelEdit, which does
 * not. Both set FFinished first, so the focus changes that closing causes cannot end the edit
 * twice, and both leave through Finish, which schedules the link's own deletion.
 */
#include "views/list/KXListCellEditor.h"

#include "catalogue/KXDataBase.h"
#include "views/list/KXList.h"
#include "views/list/KXListValueStep.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int MultiLineExtraLines = 4;

} // namespace

TDBEditLink::TDBEditLink(TKXList* list) : QObject(list), FList(list) {}

TDBEditLink::~TDBEditLink()
{
    // Finish defers deletion, so by now the list may already hold a newer link, which must stay.
    if (FList->FEditLink == this)
        FList->FEditLink = nullptr;
    // Freed with an edit still open (its list goes): the editor's last focus change must not
    // write or reach back into the list.
    FFinished = true;
    if (QWidget* editor = Editor()) {
        editor->removeEventFilter(this);
        delete editor;
    }
}

QWidget* TDBEditLink::Editor() const
{
    if (FLine)
        return FLine;
    return FText;
}

QString TDBEditLink::Text() const
{
    if (FLine)
        return FLine->text();
    return FText ? FText->toPlainText() : QString();
}

void TDBEditLink::SetText(const QString& text)
{
    if (FLine)
        FLine->setText(text);
    else if (FText)
        FText->setPlainText(text);
}

bool TDBEditLink::PrepareEdit(const QModelIndex& cell)
{
    TKXDataBase* db = FList->DataBase();
    const TDBFieldID focused = FList->GetNodeID(cell);
    if (!db || !focused)
        return false;
    FNode = cell;
    FColumn = cell.column();
    FField = FList->ColumnField(FColumn);
    FReadOnly = !FList->ColumnEditable(FColumn);
    FMultiLine = FField != fkxNull && IsMultiLineField(FField);
    FItems = FList->GetSelectedItems();
    // An edit outside the selection changes only its own cell: with items 4 and 7 selected and 9
    // edited, FItems is just 9.
    if (std::find(FItems.begin(), FItems.end(), focused) == FItems.end())
        FItems = {focused};
    FOriginal = FList->GetDBText(cell, FColumn, false);

    QWidget* editor = nullptr;
    if (FMultiLine) {
        FText = new QPlainTextEdit(FList->viewport());
        // Tab moves the focus on instead of entering a tab character, and the focus loss then ends
        // the edit.
        FText->setTabChangesFocus(true);
        FText->setReadOnly(FReadOnly);
        editor = FText;
    } else {
        FLine = new QLineEdit(FList->viewport());
        FLine->setFrame(false);
        FLine->setReadOnly(FReadOnly);
        editor = FLine;
    }
    SetText(FOriginal);
    editor->setFont(FList->font());
    QRect bounds = FList->visualRect(cell);
    if (FMultiLine)
        bounds.setBottom(bounds.bottom() + MultiLineExtraLines * FList->fontMetrics().height());
    // QRect's right edge is inclusive, so a viewport 800 wide allows at most 799.
    bounds.setRight(std::min(bounds.right(), FList->viewport()->width() - 1));
    editor->setGeometry(bounds);
    editor->hide();
    editor->installEventFilter(this);
    return true;
}

bool TDBEditLink::BeginEdit(const QString& typed)
{
    QWidget* editor = Editor();
    if (!editor)
        return false;
    // Typed text replaces the old value, and it also lets Left and Right end the edit later. A
    // read-only editor ignores it and shows the old value.
    FHootEdit = !typed.isEmpty() && !FReadOnly;
    editor->show();
    editor->setFocus();
    if (FHootEdit)
        SetText(typed);
    else if (FLine)
        FLine->selectAll();
    else
        FText->selectAll();
    if (FText)
        FText->moveCursor(FHootEdit ? QTextCursor::End : QTextCursor::Start, QTextCursor::KeepAnchor);
    return true;
}

bool TDBEditLink::EndEdit()
{
    if (FFinished)
        return true;
    FFinished = true;
    const QString text = Text();
    TKXDataBase* db = FList->DataBase();
    // An unchanged text writes nothing, so merely opening and closing the editor over a selection
    // does not spread the focused cell's value to the other items. Without a database the editor
    // still closes.
    if (!FReadOnly && db && text != FOriginal) {
        TListValueStep step(*FList);
        {
            // The inner block ends the batch before step.Commit runs. Items that no longer exist
            // in the database are skipped.
            TCatalogueBatch batch(*db);
            for (TDBFieldID item : FItems)
                if (db->Exist(item))
                    step.Write(FField, item, text);
        }
        step.Commit(QStringLiteral("Изменение значения поля"));
    }
    Finish();
    return true;
}

bool TDBEditLink::CancelEdit()
{
    if (FFinished)
        return true;
    FFinished = true;
    Finish();
    return true;
}

void TDBEditLink::Finish()
{
    if (QWidget* editor = Editor()) {
        // Hiding a focused editor sends it a focus change, so the filter goes first.
        editor->removeEventFilter(this);
        editor->hide();
    }
    if (FList->FEditLink == this)
        FList->FEditLink = nullptr;
    FList->setFocus();
    FList->viewport()->update();
    // Finish can run inside eventFilter while the editor is still handling its event; deleting at
    // once would destroy the link and, through its destructor, the editor under that call.
    deleteLater();
}

void TDBEditLink::PassKeyToList(int key)
{
    // The modifiers are dropped, so Alt+Down in a multi-line editor reaches the list as a plain
    // Down.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(FList, &press);
}

bool TDBEditLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Editor() || FFinished)
        return false;
    if (event->type() == QEvent::FocusOut) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Opening a popup, such as the editor's context menu, or switching windows keeps the edit
        // open.
        if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
            EndEdit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad keys carry their own modifier, which would make the exact comparisons below fail.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a multi-line editor plain Enter stays a line break and Ctrl+Enter ends the edit.
        if (FMultiLine && modifiers != Qt::ControlModifier)
            return false;
        EndEdit();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Unless the edit began by typing, Left and Right move the text cursor; Up and Down below
        // have no such condition.
        if (!FHootEdit || modifiers != (FMultiLine ? Qt::AltModifier : Qt::NoModifier))
            return false;
        EndEdit();
        PassKeyToList(key->key());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers != (FMultiLine ? Qt::AltModifier : Qt::NoModifier))
            return false;
        EndEdit();
        PassKeyToList(key->key());
        return true;
    default:
        return false;
    }
}
