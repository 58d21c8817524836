/*
 * Paints a push button entirely from its own state and colours, leaving clicks and keys to
 * QPushButton. Each colour or shape setter stores its value and asks for a repaint; paintEvent
 * then has Face render a fresh image through DrawFace and copies it to the widget. DrawFace works
 * in a fixed order of background, frame, caption and focus mark, with DrawState and IsFocused
 * deciding the variant.
 */
#include "controls/HSFlatButton.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A diameter: the drawing code halves it, giving corners with a radius of 4.
constexpr int Corner = 8;

} // namespace

THSFlatButton::THSFlatButton(QWidget* parent) : THSFlatButton(QString(), parent) {}

THSFlatButton::THSFlatButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // The colours are copied once, so a later palette change does not reach them. Only the
    // caption's ButtonText colour is read from the palette at each drawing.
    const QPalette& colors = palette();
    FColor = colors.color(QPalette::Button);
    FBorderColor = colors.color(QPalette::Shadow);
    FDownColor = colors.color(QPalette::Button);
    FFocusRectColor = colors.color(QPalette::Button);
    FColorHighlight = colors.color(QPalette::Light);
    FColorShadow = colors.color(QPalette::Dark);
    setAttribute(Qt::WA_Hover);
}

void THSFlatButton::SetAndRepaint(QColor& field, const QColor& value)
{
    field = value;
    update();
}

void THSFlatButton::SetColor(const QColor& color) { SetAndRepaint(FColor, color); }
void THSFlatButton::SetBorderColor(const QColor& color) { SetAndRepaint(FBorderColor, color); }
void THSFlatButton::SetDownColor(const QColor& color) { SetAndRepaint(FDownColor, color); }
void THSFlatButton::SetFocusRectColor(const QColor& color) { SetAndRepaint(FFocusRectColor, color); }
void THSFlatButton::SetColorHighlight(const QColor& color) { SetAndRepaint(FColorHighlight, color); }
void THSFlatButton::SetColorShadow(const QColor& color) { SetAndRepaint(FColorShadow, color); }

void THSFlatButton::SetShape(THSButtonShape shape)
{
    FShape = shape;
    update();
}

THSButtonState THSFlatButton::DrawState() const
{
    // Disabled is tested first and so wins over a button that is still held down.
    if (!isEnabled())
        return hbsDisabledState;
    return isDown() ? hbsPressedState : hbsNormalState;
}

bool THSFlatButton::IsFocused() const
{
    if (hasFocus())
        return true;
    // The default button keeps the focus mark while, say, a text field has the focus, or a button
    // of another window. It gives the mark up only to another push button in its own window.
    const QWidget* focused = QApplication::focusWidget();
    return isDefault() && !(focused && focused != this && qobject_cast<const QPushButton*>(focused) &&
                            focused->window() == window());
}

void THSFlatButton::enterEvent(QEnterEvent* event)
{
    FEnterFlag = true;
    update();
    QPushButton::enterEvent(event);
}

void THSFlatButton::leaveEvent(QEvent* event)
{
    FEnterFlag = false;
    update();
    QPushButton::leaveEvent(event);
}

void THSFlatButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click presses the button again.
    mousePressEvent(event);
}

QImage THSFlatButton::Face() const
{
    QImage face(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the area outside rounded corners
    // would show them.
    face.fill(Qt::transparent);
    QPainter painter(&face);
    DrawFace(painter);
    return face;
}

void THSFlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Face());
}

void THSFlatButton::DrawFace(QPainter& painter) const
{
    const THSButtonState state = DrawState();
    const QRect area = rect();
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size. For a button 75
    // wide the frame is 74, which covers columns 0 to 74 and keeps the right and bottom edges
    // visible.
    const QRect frame = area.adjusted(0, 0, -1, -1);
    const bool round = FShape == hbsRoundRect;
    painter.setFont(font());

    if (round) {
        // The corners outside the rounded face show what is behind the button.
        QPainterPath face;
        face.addRoundedRect(QRectF(area), Corner / 2.0, Corner / 2.0);
        painter.fillPath(face, state == hbsPressedState ? FDownColor : FColor);
    } else {
        painter.fillRect(area, state == hbsPressedState ? FDownColor : FColor);
    }

    // Light top and left edges with dark bottom and right ones make the rectangular button look
    // raised.
    if (state == hbsNormalState && !round) {
        painter.setPen(FColorHighlight);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(FColorShadow);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    } else {
        // A normal button gets here only when it is round, and takes the shadow colour; pressed
        // and disabled buttons of both shapes take the border colour.
        painter.setPen(state == hbsNormalState ? FColorShadow : FBorderColor);
        painter.setBrush(Qt::NoBrush);
        if (round)
            painter.drawRoundedRect(frame, Corner / 2.0, Corner / 2.0);
        else
            painter.drawRect(frame);
    }

    // Only the round shape moves its caption when pressed; a rectangular one shows the press by
    // its frame and down colour.
    const QPoint shift = state == hbsPressedState && round ? QPoint(1, 1) : QPoint();
    const QRect caption = area.translated(shift);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (state == hbsDisabledState) {
        // The light copy, one pixel down and right, must be drawn first so that the dark copy lies
        // over it and the text looks engraved.
        painter.setPen(FColorHighlight);
        painter.drawText(caption.translated(1, 1), flags, text());
        painter.setPen(FColorShadow);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    painter.drawText(caption, flags, text());

    if (!IsFocused() || state == hbsDisabledState)
        return;
    if (round) {
        // Measured from the shifted caption, so the dotted frame follows the text while pressed. A
        // text of 40 by 14 gets a frame of 44 by 18, moved one pixel right.
        const QRect textRect = painter.fontMetrics().boundingRect(caption, flags, text());
        QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(textRect.adjusted(-2, -2, 2, 2).translated(1, 0));
    } else {
        painter.setPen(FFocusRectColor);
        painter.drawRect(frame.adjusted(3, 3, -3, -3));
    }
}
