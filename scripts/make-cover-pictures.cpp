// Draws the cover caches' two pictures into resources/: defcover.jpg (the default cover, a
// 314 x 306 JPEG: a disc in a sleeve) and shadowframe.png (a 20 x 20 soft shadow with alpha,
// cut by the caches into 7-pixel corners and 1-pixel edges). Build and run it once after a
// change and commit both files:
//   g++ -std=c++20 -fPIC scripts/make-cover-pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/pics
//   QT_QPA_PLATFORM=offscreen /tmp/pics resources
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

static QImage DefaultCover()
{
    QImage image(314, 306, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sleeve(0, 0, 314, 306);
    sleeve.setColorAt(0, QColor(0x5b, 0x6e, 0x8c));
    sleeve.setColorAt(1, QColor(0x2c, 0x35, 0x48));
    p.fillRect(image.rect(), sleeve);
    const QPointF centre(157, 153);
    QRadialGradient disc(centre, 120);
    disc.setColorAt(0.0, QColor(0x30, 0x30, 0x34));
    disc.setColorAt(0.35, QColor(0x18, 0x18, 0x1c));
    disc.setColorAt(1.0, QColor(0x0c, 0x0c, 0x10));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(centre, 120, 120);
    p.setBrush(Qt::NoBrush);
    for (int r = 50; r < 118; r += 6) {
        p.setPen(QPen(QColor(255, 255, 255, 18 + (r % 12)), 1));
        p.drawEllipse(centre, r, r);
    }
    p.setPen(QPen(QColor(255, 255, 255, 70), 3));
    p.drawArc(QRectF(centre.x() - 100, centre.y() - 100, 200, 200), 40 * 16, 50 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0x9a, 0x3c));
    p.drawEllipse(centre, 42, 42);
    p.setBrush(QColor(0xf4, 0xd0, 0x8a));
    p.drawEllipse(centre, 28, 28);
    p.setBrush(QColor(0x2c, 0x35, 0x48));
    p.drawEllipse(centre, 6, 6);
    // a note on the label
    p.setBrush(QColor(0x3a, 0x2a, 0x18));
    p.drawEllipse(QPointF(150, 162), 7, 5.5);
    p.fillRect(QRectF(155, 136, 3, 26), QColor(0x3a, 0x2a, 0x18));
    p.fillRect(QRectF(155, 136, 12, 4), QColor(0x3a, 0x2a, 0x18));
    return image;
}

static QImage ShadowFrame()
{
    QImage image(20, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Distance into the frame from its outer edge, over the 7 pixels of a corner.
            const double dx = x < 7 ? 7 - x - 0.5 : (x >= 10 ? x - 10 + 0.5 : 0);
            const double dy = y < 7 ? 7 - y - 0.5 : (y >= 10 ? y - 10 + 0.5 : 0);
            const double d = std::sqrt(dx * dx + dy * dy);
            const double strength = d >= 7 ? 0 : std::pow(1 - d / 7, 2.2);
            image.setPixel(x, y, qRgba(0, 0, 0, int(std::lround(150 * strength))));
        }
    return image;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    const bool cover = DefaultCover().save(folder + "/defcover.jpg", "JPG", 92);
    const bool shadow = ShadowFrame().save(folder + "/shadowframe.png", "PNG");
    return cover && shadow ? 0 : 1;
}
