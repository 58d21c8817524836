#pragma once
// TRateTrackbar: shows and sets a rating as a strip of two pictures of the same size, the
// "checked" one for the rated part and the "unchecked" one for the rest. The rating routines
// below draw the rating and user-flag columns of the catalogue list and tree too.
//
// A rating is a byte 0 to 255; the user sets it in eleven steps (step i gives i x 255 / 10),
// shown as 0 to 5 stars in halves. Rounding here is to the nearest integer, halves to the
// even neighbour. Main thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;

// The columns of a picture of Width columns that a rating fills: 0 for rate 0.
int RateToWidth(int rate, int width);
// The rating step under Part of Whole columns: 0 when Whole <= 0, Part <= 0 or Part > Whole.
uint8_t RatioToRate(int part, int whole);
// The first RateToWidth columns of Checked, the rest of Unchecked, blended over the painter at
// Rect's left and vertically centred; the rating under the pointer (HotValue, when not 0) is
// shown at full strength, a stored one a little fainter. Nothing when a picture is missing or
// their widths differ.
void DrawRateStrip(const QImage& checked, const QImage& unchecked, QPainter& painter, uint8_t value,
                   uint8_t hotValue, const QRect& rect);
// Checked (when Flag) or Unchecked at Rect's left, vertically centred, fainter unless Hot.
void DrawFlagMark(const QImage& checked, const QImage& unchecked, QPainter& painter, bool flag, bool hot,
                  const QRect& rect);

// The five-star pictures the program ships, checked and unchecked.
QImage RatingStarsChecked();
QImage RatingStarsUnchecked();

class TRateTrackbar : public QWidget
{
public:
    explicit TRateTrackbar(QWidget* parent = nullptr);

    void SetChecked(const QImage& picture);
    void SetUnchecked(const QImage& picture);
    uint8_t Value() const { return FValue; }
    void SetValue(uint8_t value);
    // The rating under the pointer, 0 when the pointer is away.
    uint8_t Hot() const { return FHot; }

    std::function<void(TRateTrackbar* sender)> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetHot(uint8_t hot);

    QImage FChecked;
    QImage FUnchecked;
    uint8_t FValue = 0;
    uint8_t FHot = 0;
};
