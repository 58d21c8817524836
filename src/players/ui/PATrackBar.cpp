/*
 * Connects a widget's events to the slider geometry and paints the result. Mouse events are
 * reduced to one coordinate along the bar and given to FGeometry, whose answer Apply turns into a
 * repaint, a Change call and a cursor. The setters take the same way round: they update FGeometry
 * or a paint setting, then ask for a repaint. Painting only reads this state and never alters it.
 */
#include "PATrackBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TPATrackBar::TPATrackBar(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a button is down, and the thumb could not react to
    // a hovering mouse.
    setMouseTracking(true);
    resize(50, 15);
    // A hidden widget gets its resize event only when it is shown, so the geometry is told its
    // length here.
    FGeometry.SetLength(BarLength());
}

int32_t TPATrackBar::BarLength() const
{
    return FOrientation == tbHorizontal ? width() : height();
}

int32_t TPATrackBar::AlongBar(const QPointF& point) const
{
    return int32_t(FOrientation == tbHorizontal ? point.x() : point.y());
}

void TPATrackBar::SetPosition(int32_t value)
{
    // Several values can share a pixel: with a 50 pixel bar and a 30 pixel thumb, 0 .. 100 spreads
    // over 20 pixels, and 50 and 51 both lie at 10. Such a step needs no repaint but still raises
    // Change.
    const int32_t before = FGeometry.TumbPosition();
    if (!FGeometry.SetPosition(value))
        return;
    if (FGeometry.TumbPosition() != before)
        update();
    Change();
}

void TPATrackBar::SetMaxValue(int32_t value)
{
    // Moves the thumb but raises no Change, so a caption that shows the maximum must be refreshed
    // by other means.
    if (FGeometry.SetMaxValue(value))
        update();
}

void TPATrackBar::SetMinValue(int32_t value)
{
    FGeometry.SetMinValue(value);
    update();
}

void TPATrackBar::SetTumbSize(int32_t size)
{
    FGeometry.SetTumbSize(size);
    // Repaints even if the offset stayed, since the thumb's drawn length has changed.
    update();
}

void TPATrackBar::SetTumbInvert(bool invert)
{
    if (FGeometry.SetTumbInvert(invert))
        update();
}

void TPATrackBar::SetTumbBlendFactor(uint8_t factor)
{
    if (factor == FTumbBlendFactor)
        return;
    FTumbBlendFactor = factor;
    update();
}

void TPATrackBar::SetTumbBlendBias(int32_t bias)
{
    if (bias == FTumbBlendBias)
        return;
    FTumbBlendBias = bias;
    update();
}

void TPATrackBar::SetOrientation(tbOrientation orientation)
{
    FOrientation = orientation;
    // Width and height have swapped roles, so the length is measured again.
    FGeometry.SetLength(BarLength());
    update();
}

void TPATrackBar::ChangeOrientation(tbOrientation orientation)
{
    if (orientation == FOrientation)
        return;
    // Set before the resize, so that a resize event measures along the new axis.
    FOrientation = orientation;
    resize(height(), width());
    FGeometry.SetLength(BarLength());
    update();
}

void TPATrackBar::SetCaption(const QString& caption)
{
    // Timers set the caption again and again; an equal one costs no repaint.
    if (caption == FCaption)
        return;
    FCaption = caption;
    update();
}

void TPATrackBar::Change()
{
    if (OnChange)
        OnChange(this);
}

// The common end of the press, move and release handlers. The cursor comes last, after Change has
// run, so it reflects the state any handler left behind.
void TPATrackBar::Apply(const TTrackBarGeometry::TAnswer& answer)
{
    if (answer.Repaint)
        update();
    if (answer.Changed)
        Change();
    UpdateCursor();
}

void TPATrackBar::UpdateCursor()
{
    setCursor(FGeometry.Pushed() || FGeometry.MouseInTumb() ? FTumbCursor : FCursor);
}

void TPATrackBar::resizeEvent(QResizeEvent*)
{
    // A new length moves the thumb only; the value stays and no Change is raised.
    if (FGeometry.SetLength(BarLength()))
        update();
}

void TPATrackBar::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores the event, which lets the parent widget have it.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    Apply(FGeometry.MouseDown(AlongBar(event->position())));
}

void TPATrackBar::mouseMoveEvent(QMouseEvent* event)
{
    // During a drag Qt keeps sending moves from outside the widget, so the coordinate may be
    // negative or past the end; the geometry clamps it.
    Apply(FGeometry.MouseMove(AlongBar(event->position())));
}

void TPATrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    Apply(FGeometry.MouseUp());
}

void TPATrackBar::enterEvent(QEnterEvent*)
{
    FMouseInControl = true;
    update();
}

void TPATrackBar::leaveEvent(QEvent*)
{
    FMouseInControl = false;
    update();
}

void TPATrackBar::paintEvent(QPaintEvent*)
{
    // The thumb fills the bar's whole breadth. The near edge is set before the size because
    // setLeft and setTop keep the far edge and so change the size.
    QRect thumb = rect();
    if (FOrientation == tbHorizontal) {
        thumb.setLeft(FGeometry.TumbPosition());
        thumb.setWidth(FGeometry.TumbSize());
    } else {
        thumb.setTop(FGeometry.TumbPosition());
        thumb.setHeight(FGeometry.TumbSize());
    }
    // The first match wins: a pushed thumb gives 4 even with the mouse over it.
    const int state = !isEnabled() ? 3 : FGeometry.Pushed() ? 4 : FGeometry.MouseInTumb() ? 2
                      : FMouseInControl ? 1 : 0;
    DrawBar(rect(), thumb, state);
}

// The state goes unused here, so hovering and pushing look alike; an override can tell them apart.
void TPATrackBar::DrawBar(const QRect& controlRect, const QRect& thumbRect, int)
{
    // Painted off screen and copied once, so the bar does not flicker.
    QImage picture(controlRect.size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    // The image has physical pixels but is drawn in widget units: at a ratio of 2, a 50 x 15 bar
    // uses 100 x 30 pixels.
    picture.setDevicePixelRatio(devicePixelRatio());
    const QWidget* background = parentWidget() ? parentWidget() : this;
    picture.fill(background->palette().color(parentWidget() ? QPalette::Window : QPalette::Button));
    QPainter painter(&picture);

    // A faint groove shows how far the bar reaches on a plain toolbar, and is dark enough
    // for the white thumb to stand out on a light one.
    QColor groove = palette().color(QPalette::Dark);
    groove.setAlpha(60);
    painter.fillRect(controlRect, groove);
    painter.setPen(palette().color(QPalette::Mid));
    // The inset keeps the outline inside; drawn on the full rectangle, its right and bottom lines
    // would fall one pixel outside.
    painter.drawRect(QRectF(controlRect).adjusted(0.5, 0.5, -0.5, -0.5));

    // The white thumb lightens what lies under it by the blend factor; the bias lifts it.
    const QRect inner = thumbRect.adjusted(1, 1, -1, -1).intersected(controlRect);
    // A factor of 190 with a bias of 80 gives 270, held to 255, fully opaque.
    const int alpha = std::clamp(int(FTumbBlendFactor) + FTumbBlendBias, 0, 255);
    painter.fillRect(inner, QColor(255, 255, 255, alpha));

    // The caption goes over the thumb, so that the thumb never hides the figures.
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    if (FOrientation == tbHorizontal) {
        painter.drawText(controlRect, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    } else {
        const QFontMetrics metrics(font());
        painter.save();
        // After the turn the text runs downwards from this point, so it starts half its length
        // above the middle. The horizontal shift places the baseline.
        painter.translate(controlRect.width() / 2.0 + metrics.height() / 2.0 + 2 - metrics.ascent(),
                          controlRect.height() / 2.0 - metrics.horizontalAdvance(FCaption) / 2.0);
        painter.rotate(90);
        painter.drawText(0, 0, FCaption);
        painter.restore();
    }
    painter.end();

    QPainter screen(this);
    screen.drawImage(0, 0, picture);
}
