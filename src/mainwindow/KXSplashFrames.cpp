/*
 * Loads the splash pictures from SVG resources and works out which mix of them each timer step
 * shows. Tick moves the step from 0 to 200 in tens, MixValue turns the step into a share, and
 * ComposeFrame paints FFrame1 and then the faded FFrame2 from that share. No window is touched
 * here, so the owner has to tick, compose and paint.
 */
#include "mainwindow/KXSplashFrames.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// Stays outside any namespace, because Q_INIT_RESOURCE declares a function that must resolve at
// global scope.
static void InitSplashResources()
{
    // The pictures live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXSplashResources);
}

QImage LoadSplashPicture(const QString& name)
{
    static const bool registered = (InitSplashResources(), true);
    (void)registered;
    QSvgRenderer renderer(QStringLiteral(":/splash/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

void ScaleBitmapAlpha(QImage& image, double factor)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    factor = std::clamp(factor, 0.0, 1.0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (pixel == 0)
                continue;
            // Premultiplied: colour and opacity shrink together, or the colours would glare.
            const auto scale = [factor](int channel) { return int(std::lround(factor * channel)); };
            // At factor 0.5 a pixel of red 100 and alpha 200 becomes 50 and 100; equal rounding
            // keeps a colour from exceeding alpha.
            line[x] = qRgba(scale(qRed(pixel)), scale(qGreen(pixel)), scale(qBlue(pixel)), scale(qAlpha(pixel)));
        }
    }
}

TKXSplashFrames::TKXSplashFrames(QImage frame1, QImage frame2) : FFrame1(std::move(frame1)), FFrame2(std::move(frame2))
{
}

QPoint TKXSplashFrames::CentredPosition(const QRect& screen) const
{
    return screen.topLeft() + QPoint((screen.width() - FFrame1.width()) / 2, (screen.height() - FFrame1.height()) / 2);
}

bool TKXSplashFrames::Tick()
{
    // The sum is an int, so 200 + 10 compares as 210; the 20th tick reaches 200 and later ones
    // return false.
    if (FStep + 10 > 200) {
        FStep = 200;
        return false;
    }
    FStep = uint8_t(FStep + 10);
    return !FClosing;
}

double TKXSplashFrames::MixValue() const
{
    // Step 50 gives -0.25, step 100 gives 0 and step 200 gives 0.5.
    return std::min((FStep - 100) / 200.0, 1.0);
}

QImage TKXSplashFrames::ComposeFrame() const
{
    QImage frame(FrameSize(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    const double mix = MixValue();
    QPainter painter(&frame);
    if (mix < 1 - 0.0001)
        painter.drawImage(0, 0, FFrame1);
    if (mix > 0.0001 && !FFrame2.isNull()) {
        QImage over(frame.size(), QImage::Format_ARGB32_Premultiplied);
        over.fill(Qt::transparent);
        // The temporary painter ends with this statement, before ScaleBitmapAlpha writes to the
        // pixels directly.
        QPainter(&over).drawImage(0, 0, FFrame2);
        ScaleBitmapAlpha(over, 2 * mix);
        painter.drawImage(0, 0, over);
    }
    return frame;
}
