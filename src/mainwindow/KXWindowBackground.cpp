/*
 * Prepares background images in two steps: DimmedBackground makes the screen-sized picture, and
 * SpectrumBackground cuts a page's area out of such a picture and darkens it further. Both paint
 * onto a black RGB32 image first and then change its pixels in place.
 */
#include "mainwindow/KXWindowBackground.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

double BackgroundScale(QSize picture, QSize screen)
{
    if (picture.isEmpty())
        return 0;
    // A 1000x500 picture on a 1920x1080 screen gives max(2.16, 1.92) = 2.16, so it is drawn
    // 2160x1080 and 240 columns fall off at the right.
    return std::max(double(screen.height()) / picture.height(), double(screen.width()) / picture.width());
}

QImage DimmedBackground(const QImage& picture, QColor colour, QSize screen)
{
    const double scale = BackgroundScale(picture.size(), screen);
    if (scale <= 0 || screen.isEmpty())
        return {};
    QImage result(screen, QImage::Format_RGB32);
    result.fill(Qt::black);
    {
        // The inner scope ends the painter before the pixels are accessed directly.
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Rounding up keeps a fraction of a pixel from leaving a black edge.
        painter.drawImage(QRectF(0, 0, std::ceil(picture.width() * scale), std::ceil(picture.height() * scale)), picture);
    }
    const int mix[3] = {colour.red(), colour.green(), colour.blue()};
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int channels[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            int out[3];
            // With channel 100 and mix 20 this is 100 + 200 * -80 / 256 = 100 - 62 = 38. Division
            // truncates toward zero, so the result never passes the mix value and stays within 0
            // to 255.
            for (int c = 0; c < 3; ++c)
                out[c] = channels[c] + 200 * (mix[c] - channels[c]) / 256;
            line[x] = qRgb(out[0], out[1], out[2]);
        }
    }
    return result;
}

QImage SpectrumBackground(const QImage& windowBackground, QRect area)
{
    if (windowBackground.width() == 0 || area.isEmpty())
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    {
        QPainter painter(&result);
        // Where area reaches beyond the background, the black fill remains.
        painter.drawImage(QPoint(0, 0), windowBackground, area);
    }
    // 230 becomes 30, while 120 would go negative and is held at 0; qRgb keeps only the low eight
    // bits, so a negative value would wrap to a bright one.
    const auto lowered = [](int channel) { return std::max(0, channel - 200); };
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgb(lowered(qRed(line[x])), lowered(qGreen(line[x])), lowered(qBlue(line[x])));
    }
    return result;
}

QString BackgroundFileName(const QString& name, const QString& programFolder)
{
    return name == QStringLiteral("default") ? programFolder + QStringLiteral("/defbackground.jpg") : name;
}
