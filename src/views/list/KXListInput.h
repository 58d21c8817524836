#pragma once
// TKXListInput: the mouse and keys of a catalogue list, watching the list and its viewport
// before the tree's own handling (which always runs afterwards unless a key is consumed):
// the hot state of the in-cell controls and their clicks (rating, user flag, Hiden and NL),
// the hot search (Alt held: the cell text under the pointer is underlined and a click lists
// every record the finder considers the same), double click to play, the cursor, and the
// keys Esc, Left, Right, F2, F3, Ctrl+F and Ctrl+R.
//
// A click on a rating strip or a flag mark changes that record only and is one undo step of
// the list, so a mis-click can be taken back.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class TKXList;

class TKXListInput : public QObject
{
public:
    explicit TKXListInput(TKXList* list);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MouseMove(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);
    void LeftClick(QMouseEvent* event);
    void MouseLeave();
    bool KeyDown(QKeyEvent* event);
    void KeyUp();
    void TrackControl(const QPoint& at);
    void RepaintRow(int row);
    bool InTextArea(const QPoint& at) const;

    TKXList* FList;
};
