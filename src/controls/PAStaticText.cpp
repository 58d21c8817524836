/*
 * Both handlers let QLabel process the event first, then call the callback if one is set.
 */
#include "controls/PAStaticText.h"

void TPAStaticText::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPAStaticText::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}
