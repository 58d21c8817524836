/*
 * Computes a toast's frame from the time alone by replaying its steps from the start, so late or
 * skipped ticks do not change the result.
 */
#include "controls/KXToastTimeline.h"

#include <QElapsedTimer>

TToastClock SteadyToastClock()
{
    return [] {
        // One timer shared by all clocks made here, so their times can be compared.
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.elapsed();
    };
}

QPoint TToastTimeline::Origin(bool applicationActive, const QRect& mainWindow, const QRect& workArea)
{
    const QRect& area = applicationActive && mainWindow.isValid() ? mainWindow : workArea;
    return {area.left() + area.width() - DesignSize.width() - Margin,
            area.top() + area.height() - DesignSize.height() - Margin};
}

TToastFrame TToastTimeline::At(int64_t now) const
{
    const int64_t elapsed = qMax<int64_t>(0, now - FShownAt);
    TToastFrame frame;
    frame.Closed = elapsed >= LifeMs;
    const int64_t steps = elapsed / StepMs;
    int height = DesignSize.height();
    int top = FOrigin.y();
    int alpha = 0;
    // Stops once the toast has settled. Height goes 10, 25, 40, 55, 70, 75 and alpha 35, 70 and so
    // on to 245, then 255 at the eighth step, 160 ms in. The last step in height leaves the top
    // alone, so those 5 pixels are added below.
    for (int64_t step = 0; step < steps && (height != FaceHeight || alpha != 255); ++step) {
        if (height < 60) {
            height += 15;
            top -= 15;
        } else {
            height = FaceHeight;
        }
        if (alpha != 255)
            alpha = alpha > 220 ? 255 : alpha + 35;
    }
    frame.Geometry = QRect(FOrigin.x(), top, DesignSize.width(), height);
    frame.Alpha = alpha;
    return frame;
}
