/*
 * Draws a rating as a strip split between two pictures and lets the mouse or keyboard change it.
 * Mouse moves turn the pointer column into FHot through RatioToRate, painting prefers FHot over
 * FValue, and a left release copies FHot into FValue before calling OnClick. Keys start from
 * FValue, move by whole steps and store through SetValue, which also clears FHot so that the new
 * value shows.
 */
#include "controls/RateTrackbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int RatingSteps = 10;
constexpr double StoredOpacity = 200.0 / 255.0;
constexpr double FaintFlagOpacity = 190.0 / 255.0;

int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

bool SamePictureWidths(const QImage& checked, const QImage& unchecked)
{
    return !checked.isNull() && !unchecked.isNull() && checked.width() == unchecked.width();
}

int CentredTop(const QRect& rect, int pictureHeight)
{
    return rect.top() + (rect.height() - pictureHeight) / 2;
}

// Inverse of RateOfStep for the stepped rates: 127 x 10 / 255 is 4.98, so step 5. Other rates go
// to the nearest step.
uint8_t StepOf(uint8_t rate)
{
    return uint8_t(RoundHalfEven(rate * double(RatingSteps) / 255.0));
}

// Clamping lets callers pass one step too many or too few. The division truncates: step 5 gives
// 1275 / 10 = 127.
uint8_t RateOfStep(int step)
{
    return uint8_t(std::clamp(step, 0, RatingSteps) * 255 / RatingSteps);
}

} // namespace

int RateToWidth(int rate, int width)
{
    if (rate == 0)
        return 0;
    return RoundHalfEven(rate / 255.0 * width);
}

// Over 80 columns, column 4 is exactly half a step and rounds to 0, while column 5 gives step 1,
// rate 25. The leftmost columns therefore mean no rating.
uint8_t RatioToRate(int part, int whole)
{
    if (whole <= 0 || part <= 0 || part > whole)
        return 0;
    return RateOfStep(RoundHalfEven(double(part) / whole * RatingSteps));
}

void DrawRateStrip(const QImage& checked, const QImage& unchecked, QPainter& painter, uint8_t value,
                   uint8_t hotValue, const QRect& rect)
{
    if (!SamePictureWidths(checked, unchecked))
        return;
    // With rate 127 and 80 columns, 39.8 rounds to 40: columns 0 to 39 come from checked and 40 to
    // 79 from unchecked. Each part keeps its own source columns, so a star cut in the middle still
    // lines up.
    const int width = checked.width();
    const int filled = std::clamp(RateToWidth(hotValue != 0 ? hotValue : value, width), 0, width);
    const int top = CentredTop(rect, checked.height());
    painter.save();
    painter.setOpacity(hotValue != 0 ? 1.0 : StoredOpacity);
    if (filled > 0)
        painter.drawImage(QPoint(rect.left(), top), checked, QRect(0, 0, filled, checked.height()));
    if (filled < width)
        painter.drawImage(QPoint(rect.left() + filled, top), unchecked,
                          QRect(filled, 0, width - filled, unchecked.height()));
    painter.restore();
}

void DrawFlagMark(const QImage& checked, const QImage& unchecked, QPainter& painter, bool flag, bool hot,
                  const QRect& rect)
{
    const QImage& picture = flag ? checked : unchecked;
    if (picture.isNull())
        return;
    painter.save();
    painter.setOpacity(hot ? 1.0 : FaintFlagOpacity);
    painter.drawImage(QPoint(rect.left(), CentredTop(rect, picture.height())), picture);
    painter.restore();
}

// Q_INIT_RESOURCE must not be used inside a namespace, so this helper stands outside the unnamed
// one.
static QImage ControlPicture(const QString& name)
{
    // The pictures live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXControlPictures);
    return QImage(QStringLiteral(":/korvex/controls/") + name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage RatingStarsChecked()
{
    // Loaded on the first call and kept; later calls share the same pixels.
    static const QImage picture = ControlPicture(QStringLiteral("rating-checked.svg"));
    return picture;
}

QImage RatingStarsUnchecked()
{
    static const QImage picture = ControlPicture(QStringLiteral("rating-unchecked.svg"));
    return picture;
}

TRateTrackbar::TRateTrackbar(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held and the hot rating would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TRateTrackbar::SetChecked(const QImage& picture)
{
    FChecked = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    updateGeometry();
    update();
}

void TRateTrackbar::SetUnchecked(const QImage& picture)
{
    FUnchecked = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    updateGeometry();
    update();
}

void TRateTrackbar::SetValue(uint8_t value)
{
    FHot = 0;
    FValue = value;
    update();
}

QSize TRateTrackbar::sizeHint() const
{
    return FChecked.isNull() ? QSize(80, 16) : FChecked.size();
}

void TRateTrackbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawRateStrip(FChecked, FUnchecked, painter, FValue, FHot, rect());
}

void TRateTrackbar::mouseMoveEvent(QMouseEvent* event)
{
    SetHot(RatioToRate(event->position().toPoint().x(), FChecked.width()));
}

void TRateTrackbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FValue = FHot;
    update();
    if (OnClick)
        OnClick(this);
}

void TRateTrackbar::leaveEvent(QEvent*)
{
    SetHot(0);
}

// Stepping past either end is clamped by RateOfStep, and OnClick is still called. Unhandled keys
// go to QWidget, so they can reach the parent.
void TRateTrackbar::keyPressEvent(QKeyEvent* event)
{
    int step = StepOf(FValue);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: --step; break;
    case Qt::Key_Right:
    case Qt::Key_Up: ++step; break;
    case Qt::Key_Home: step = 0; break;
    case Qt::Key_End: step = RatingSteps; break;
    default: QWidget::keyPressEvent(event); return;
    }
    SetValue(RateOfStep(step));
    if (OnClick)
        OnClick(this);
}

// Repaints only on a change, as many pointer columns give the same step.
void TRateTrackbar::SetHot(uint8_t hot)
{
    if (hot == FHot)
        return;
    FHot = hot;
    update();
}
