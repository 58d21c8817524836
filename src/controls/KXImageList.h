#pragma once
// What every image list of the program offers its buttons, menus and lists: images of one
// size, drawn at a point with a draw style and an enabled state. Buttons keep a guarded
// pointer to it, so freeing a list leaves them without an image rather than dangling.
// Main thread, except where a list says otherwise.

#include <QIcon>
#include <QObject>
#include <QSize>

class QPainter;

// Draw-style bits: how the item that shows the image stands.
enum TImageDrawStyle : uint32_t { ildNormal = 0, ildFocus = 2, ildSelected = 4 };

class TKXImageList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Count() const = 0;
    QSize ImageSize() const { return {Width(), Height()}; }
    // Nothing for an index the list does not hold.
    virtual void Draw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const = 0;
    // The image as an icon for actions and item views (with its disabled look).
    virtual QIcon Icon(int index) const = 0;
};
