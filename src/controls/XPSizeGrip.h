#pragma once
// TXPSizeGrip: a bar at the bottom of a dialog that only carries the size grip. Main thread
// only.

#include <QStatusBar>

class TXPSizeGrip : public QStatusBar
{
public:
    static constexpr int GripHeight = 17;
    explicit TXPSizeGrip(QWidget* parent = nullptr);
};
