/*
 * Sets up a status bar of fixed height with its grip.
 */
#include "controls/XPSizeGrip.h"

TXPSizeGrip::TXPSizeGrip(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    setFixedHeight(GripHeight);
    setAutoFillBackground(true);
}
