/*
 * Filters the events of the list, its viewport and its header, and turns them into changes of the
 * list's column flags, focused cell and anchor. Where the tree or MoveColumn moves the current
 * cell, the currentChanged signal reaches CurrentChanged, which rebuilds the column selection.
 * Moves that must leave the columns alone raise the list's IsInternalFocusedChange, either around
 * one call or from a press to its release. The modifiers of the latest key or button event are
 * remembered because the signal carries none.
 */
#include "views/list/KXListCellInput.h"

#include "views/list/KXList.h"
#include "views/list/KXListCellEditor.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

TKXListCellInput::TKXListCellInput(TKXList* list) : QObject(list), FList(list)
{
    // Keys reach the list itself, cell clicks its viewport and header clicks the header's own
    // viewport, so three filters are needed.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    list->header()->viewport()->installEventFilter(this);
    // This follows the selection model present now, so the list must have its model before this
    // object is made.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentChanged(current); });
}

bool TKXListCellInput::eventFilter(QObject* watched, QEvent* event)
{
    const bool editor = FList->WorkMode() == wmEditor;
    switch (event->type()) {
    case QEvent::KeyPress:
        FModifiers = static_cast<QKeyEvent*>(event)->modifiers();
        return watched == FList && editor && KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        FModifiers = static_cast<QKeyEvent*>(event)->modifiers();
        return false;
    case QEvent::MouseButtonPress:
        FModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        if (!editor)
            return false;
        if (watched == FList->header()->viewport())
            return HeaderPress(static_cast<QMouseEvent*>(event));
        return watched == FList->viewport() && MousePress(static_cast<QMouseEvent*>(event));
    // Handled in both modes, so a change of mode between press and release cannot leave the drag
    // flag up. IsInternalFocusedChange is lowered only if a press here raised it.
    case QEvent::MouseButtonRelease:
        if (watched == FList->viewport()) {
            FList->FMouseISDown = false;
            if (FInternalUntilRelease) {
                FInternalUntilRelease = false;
                FList->IsInternalFocusedChange = false;
            }
        }
        return false;
    // Qt sends the second press of a double click as this event, so MousePress does not see it.
    case QEvent::MouseButtonDblClick: {
        if (!editor || watched != FList->viewport())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex cell = FList->indexAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !cell.isValid())
            return false;
        FList->EditCell(cell);
        return true;
    }
    default:
        return false;
    }
}

// The focused cell moved, by the user: the column selection follows it.
void TKXListCellInput::CurrentChanged(const QModelIndex& current)
{
    if (FList->WorkMode() != wmEditor || FList->IsInternalFocusedChange)
        return;
    TKXList::TSelectionStartPos& anchor = FList->SelStart;
    // The columns are rebuilt from nothing at each move, which lets a range shrink. With columns
    // in their original order and the anchor at 2, Shift+Right twice selects 2 to 4, and
    // Shift+Left then leaves 2 and 3, as the anchor moves only in the last branch.
    FList->ClearColumnSelection();
    if (!current.isValid()) {
        FList->SetColumnSelected(anchor.Column, true);
    } else if (FModifiers.testFlag(Qt::ShiftModifier) || FList->FMouseISDown) {
        FList->SelectColumnVisibleRange(current.column(), anchor.Column);
    } else {
        anchor.Node = current;
        anchor.Column = current.column();
        FList->SetColumnSelected(current.column(), true);
    }
    if (FList->HighLightOptions())
        FList->HighLightOptions()->SetHLFocusPos(0);
}

void TKXListCellInput::SetInternalFocus(const QModelIndex& cell)
{
    // The signal comes during setCurrentIndex, so the flag need only be up around it. Restoring
    // the old value, not false, keeps a flag that MousePress raised until the release.
    const bool wasInternal = FList->IsInternalFocusedChange;
    FList->IsInternalFocusedChange = true;
    FList->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    FList->IsInternalFocusedChange = wasInternal;
}

bool TKXListCellInput::MousePress(QMouseEvent* event)
{
    const QModelIndex cell = FList->indexAt(event->position().toPoint());
    if (!cell.isValid())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton) {
        if (modifiers.testFlag(Qt::ControlModifier) && FList->RowSelected(cell.row())) {
            // The focused column is selected first so that it joins the set. With the focus in
            // column 1, a click in column 3 selects both and moves the focus to 3; a second click
            // there drops 3 and leaves 1.
            FList->SetColumnSelected(FList->FocusedColumn(), true);
            FList->SetColumnSelected(cell.column(), !FList->ColumnSelected(cell.column()));
            SetInternalFocus(FList->currentIndex().isValid() ? FList->currentIndex().siblingAtColumn(cell.column())
                                                             : cell);
            FList->viewport()->update();
            return true;
        }
        if (modifiers.testFlag(Qt::ControlModifier)) {
            // The row's selection toggles; the columns stay as they are.
            FList->IsInternalFocusedChange = FInternalUntilRelease = true;
            // The tree handles the press after this returns, so the flag has to outlast the call;
            // eventFilter lowers it on release.
            return false;
        }
        if (!modifiers.testFlag(Qt::ShiftModifier)) {
            // The anchor is set before the tree moves the focus. With the mouse flag up,
            // CurrentChanged takes its range branch, and a range from the anchor to itself is just
            // the clicked column.
            FList->SelStart.Node = cell;
            FList->SelStart.Column = cell.column();
            FList->FMouseISDown = true;
        }
        return false;
    }
    if (event->button() == Qt::RightButton && FList->ColumnSelected(cell.column()) && FList->RowSelected(cell.row())) {
        // A context menu over the selection keeps it.
        SetInternalFocus(cell);
        return true;
    }
    return false;
}

bool TKXListCellInput::HeaderPress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !event->modifiers().testFlag(Qt::ShiftModifier))
        return false;
    const int column = FList->header()->logicalIndexAt(event->position().toPoint());
    if (column < 0 || FList->Model().rowCount() == 0)
        return false;
    FList->selectAll();
    FList->ClearColumnSelection();
    FList->SetColumnSelected(column, true);
    // The focus keeps its row and changes only its column. The move is internal, so CurrentChanged
    // does not run and the anchor column and highlight position are set here.
    const int row = FList->currentIndex().isValid() ? FList->currentIndex().row() : 0;
    SetInternalFocus(FList->Model().index(row, column));
    FList->SelStart.Column = column;
    if (FList->HighLightOptions())
        FList->HighLightOptions()->SetHLFocusPos(0);
    return true;
}

// The rows are what the tree selects, so it leaves the focused column alone: Left and Right
// move it here, Shift extending the column selection from the anchor.
bool TKXListCellInput::MoveColumn(int step)
{
    const QModelIndex cell = FList->currentIndex();
    const std::vector<int> visible = FList->VisibleColumns();
    const auto at = std::find(visible.begin(), visible.end(), cell.column());
    if (!cell.isValid() || at == visible.end())
        return false;
    // Steps go by position on screen: with visible columns 0, 2, 1 and the focus in 2, a step of 1
    // leads to column 1. At either end nothing moves, but the key still counts as handled.
    const qsizetype next = (at - visible.begin()) + step;
    if (next >= 0 && next < qsizetype(visible.size())) {
        const QModelIndex target = cell.siblingAtColumn(visible[size_t(next)]);
        // Not SetInternalFocus: CurrentChanged has to run here to move or extend the column
        // selection.
        FList->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        FList->scrollTo(target);
    }
    return true;
}

bool TKXListCellInput::KeyPress(QKeyEvent* event)
{
    // The keypad flag is dropped so that digits typed on the number pad start an edit too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        return MoveColumn(event->key() == Qt::Key_Right ? 1 : -1);
    const QString text = event->text();
    // Control characters such as Enter (13), Esc (27) and Delete (127) stay with the tree; a space
    // (32) is the first character that starts an edit.
    if (text.isEmpty() || text[0].unicode() < 32 || text[0].unicode() == 127)
        return false;
    const QModelIndex cell = FList->currentIndex();
    if (!cell.isValid() || !FList->ColumnEditable(cell.column()))
        return false;
    return FList->EditCell(cell, text);
}
