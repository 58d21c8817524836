#pragma once
// What the now-playing displays decide, without widgets: the marquee's text for the playing
// item, the names of the pictures the marquee asks for, the marquee's scrolling, when a mouse
// move on the pane starts dragging the item, and how far a grip may resize its control.
//
// Thread rules: any thread (pure functions and plain values).

#include "items/KXIDLists.h"

#include <QColor>
#include <QString>

class TKXDataBase;

// The marquee's template in the catalogue's template language.
const QString& NowPlayingTemplate();
// The marquee's text for the item; empty when nothing plays (id nil).
QString NowPlayingText(const TKXDataBase& dataBase, TDBFieldID id);

// A picture name "im1\<n>[.RRGGBB]" (tree images) or "im2\<n>[.RRGGBB]" (tool images).
struct TMarqueeImageName
{
    int List = 0;          // 1 tree images, 2 tool images, 0 not an image-list name
    int Index = 0;         // 0 when the number is not a number
    QColor Background = Qt::white;
};
TMarqueeImageName ParseMarqueeImageName(const QString& name);

// Horizontal scrolling of a marquee line: every step moves the text left by StepPixels; once
// the text has left the view whole it comes in again from the right edge.
class TMarqueeScroller
{
public:
    static constexpr int StepPixels = 1;
    void SetWidths(int textWidth, int viewWidth);
    void Step();
    void Reset() { FOffset = 0; }
    // Where the text's left edge is drawn, relative to the view's left edge.
    int TextLeft() const { return -FOffset; }

private:
    int FTextWidth = 0;
    int FViewWidth = 0;
    int FOffset = 0;
};

// A drag of the now-playing item starts past 3 pixels sideways or at 4 pixels up or down.
bool NowPlayingDragStarts(int dx, int dy);
// A grip's resize: the control's width plus the move, between minimum and the screen width - 100.
int GripWidth(int width, int moveX, int minimum, int screenWidth);
