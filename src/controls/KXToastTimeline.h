#pragma once
// How a toast moves, without a window: where it first stands, and its height, top and
// opacity at every moment of its life. A toast starts at the design size 252 x 10 and alpha 0,
// 15 pixels in from the lower right of the main window while the program is active (else of
// the screen's work area). Every 20 ms it grows by 15 pixels upwards while lower than 60
// (then it becomes 75 high) and its alpha rises by 35 (to 255 once above 220); it closes
// 5000 ms after it appeared. Toasts that come while others show stand at the same place, on
// top of them, each with its own five seconds.
// Any thread.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>

// Milliseconds of a steady clock; tests pass their own.
using TToastClock = std::function<int64_t()>;
TToastClock SteadyToastClock();

struct TToastFrame {
    QRect Geometry;
    int Alpha = 0;
    bool Closed = false;
};

class TToastTimeline
{
public:
    static constexpr QSize DesignSize{252, 10};
    static constexpr int FaceHeight = 75;
    static constexpr int StepMs = 20;
    static constexpr int LifeMs = 5000;
    static constexpr int Margin = 15;

    // The top-left of a new toast: inside the main window's frame while the program is active
    // and the window is known, else inside the work area.
    static QPoint Origin(bool applicationActive, const QRect& mainWindow, const QRect& workArea);

    TToastTimeline(const QPoint& origin, int64_t shownAt) : FOrigin(origin), FShownAt(shownAt) {}

    // The toast as it stands at the clock's time now (its steps counted from when it appeared).
    TToastFrame At(int64_t now) const;
    int64_t ShownAt() const { return FShownAt; }

private:
    QPoint FOrigin;
    int64_t FShownAt;
};
