/*
 * Draws a panel with the style's sunken edit-box frame over a Base-coloured background.
 */
#include "controls/XPScrollBox.h"

#include <QPainter>
#include <QStyleOptionFrame>

TXPFrameBox::TXPFrameBox(QWidget* parent) : QFrame(parent)
{
    // With NoFrame, QFrame draws no border of its own; the margins keep the content clear of the
    // one paintEvent adds.
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TXPFrameBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = FBorderWidth;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter, this);
}
