/*
 * Paints a one-colour line whose opacity falls from left to right. The setters store colour and
 * height and schedule a repaint; paintEvent then takes the strip from BandRect and hands it to
 * DrawFadingLine. That routine builds the strip as an image column by column and draws it in one
 * go.
 */
#include "controls/TreeSeparator.h"

#include <QImage>
#include <QPainter>

#include <cmath>

void DrawFadingLine(QPainter& painter, const QRect& rect, const QColor& color)
{
    if (rect.isEmpty())
        return;
    const int width = rect.width();
    QImage band(rect.size(), QImage::Format_ARGB32);
    for (int x = 0; x < width; ++x) {
        QColor column = color;
        // Straight alpha, computed once per column: a width of 4 gives 255, 191, 128 and 64.
        column.setAlpha(int(std::nearbyint(255.0 * double(width - x) / width)));
        const QRgb pixel = column.rgba();
        for (int y = 0; y < band.height(); ++y)
            reinterpret_cast<QRgb*>(band.scanLine(y))[x] = pixel;
    }
    painter.drawImage(rect.topLeft(), band);
}

TTreeSeparator::TTreeSeparator(QWidget* parent) : QWidget(parent)
{
    // Not opaque: the parent's background shows under the line.
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TTreeSeparator::SetSeparatorColor(const QColor& color)
{
    FSeparatorColor = color;
    update();
}

void TTreeSeparator::SetSeparatorHeight(int height)
{
    FSeparatorHeight = std::max(0, height);
    updateGeometry();
    update();
}

QRect TTreeSeparator::BandRect() const
{
    // A widget under three pixels wide yields an empty rectangle, for which DrawFadingLine draws
    // nothing.
    return QRect(1, (height() - FSeparatorHeight) / 2, width() - 2, FSeparatorHeight);
}

QSize TTreeSeparator::sizeHint() const
{
    return QSize(100, FSeparatorHeight + 6);
}

void TTreeSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawFadingLine(painter, BandRect(), FSeparatorColor);
}
