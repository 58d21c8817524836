#pragma once
// TKXListCellInput: the mouse and keys of a catalogue list in editor mode, before the tree's
// own handling: the focused cell moving the column selection (Left and Right move it between
// columns; Shift or a drag extends it from the anchor), Ctrl+click on a selected row adding or removing a column, a right click that
// keeps the selection under a context menu, Shift+click on a header column selecting that
// column of every row, and the in-place edit started by typing or by a double click.
//
// Thread rules: main thread only.

#include <QModelIndex>
#include <QObject>

class QKeyEvent;
class QMouseEvent;
class TKXList;

class TKXListCellInput : public QObject
{
public:
    explicit TKXListCellInput(TKXList* list);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentChanged(const QModelIndex& current);
    bool MousePress(QMouseEvent* event);
    bool HeaderPress(QMouseEvent* event);
    bool KeyPress(QKeyEvent* event);
    bool MoveColumn(int step);
    void SetInternalFocus(const QModelIndex& cell);

    TKXList* FList;
    Qt::KeyboardModifiers FModifiers;
    bool FInternalUntilRelease = false;
};
