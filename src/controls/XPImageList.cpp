/*
 * Stores equally sized pictures side by side in one strip and draws them by index. Add fits a
 * picture to the list's size, appends it to FImages and calls Change, which rebuilds FGray so that
 * both strips share the same offsets. XPDraw picks the strip and the opacity, and Draw, DrawState
 * and Icon all go through it.
 */
#include "controls/XPImageList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

QImage ToListFormat(const QImage& image, int width, int height)
{
    QImage converted = image.convertToFormat(QImage::Format_ARGB32);
    // The aspect ratio is kept, so a 32x16 picture in a 16x16 list becomes 16x8 and is centred
    // below with 4 transparent rows above it.
    if (converted.size() != QSize(width, height))
        converted = converted.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (converted.size() == QSize(width, height))
        return converted;
    QImage framed(width, height, QImage::Format_ARGB32);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.drawImage((width - converted.width()) / 2, (height - converted.height()) / 2, converted);
    return framed;
}

} // namespace

QImage GrayCopy(const QImage& image)
{
    // Converting to straight (not premultiplied) alpha first lets the weights work on the true
    // colours. Pure green, for example, becomes level 150.
    QImage gray = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < gray.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(gray.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            const QRgb pixel = line[x];
            // nearbyint rounds halves to the even neighbour in the default rounding mode.
            const int level = int(std::nearbyint(0.3 * qRed(pixel) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel)));
            line[x] = qRgba(level, level, level, qAlpha(pixel));
        }
    }
    return gray;
}

TXPImageList::TXPImageList(int width, int height, QObject* parent)
    : TKXImageList(parent), FWidth(width), FHeight(height)
{
}

int TXPImageList::Count() const
{
    // The count is derived from the strip's width, so there is no separate counter to keep in
    // step.
    return FImages.isNull() ? 0 : FImages.width() / FWidth;
}

int TXPImageList::Add(const QImage& image)
{
    const int index = Count();
    QImage strip(FWidth * (index + 1), FHeight, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Source mode copies pixels together with their alpha instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!FImages.isNull())
        painter.drawImage(0, 0, FImages);
    painter.drawImage(index * FWidth, 0, ToListFormat(image, FWidth, FHeight));
    painter.end();
    FImages = strip;
    Change();
    return index;
}

void TXPImageList::AddStrip(const QImage& strip)
{
    // A remainder narrower than one image is ignored: a strip 50 wide with images 16 wide adds
    // three.
    for (int x = 0; x + FWidth <= strip.width(); x += FWidth)
        Add(strip.copy(x, 0, FWidth, FHeight));
}

void TXPImageList::AddThemeIcons(const QStringList& names)
{
    const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // A name the theme lacks still adds the fallback, so the indexes follow the order of names.
    for (const QString& name : names)
        Add(QIcon::fromTheme(name, fallback).pixmap(ImageSize()).toImage());
}

void TXPImageList::Clear()
{
    FImages = QImage();
    FGray = QImage();
}

void TXPImageList::Change()
{
    FGray = FImages.isNull() ? QImage() : GrayCopy(FImages);
}

// The order of the tests sets the priority: disabled beats focus, and focus beats selected, so an
// enabled image with both bits gets 210.
int TXPImageList::ConstantAlpha(uint32_t style, bool enabled)
{
    if (!enabled)
        return 128;
    if (style & ildFocus)
        return 210;
    if (style & ildSelected)
        return 150;
    return 255;
}

void TXPImageList::Draw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const
{
    XPDraw(painter, index, x, y, style, enabled);
}

void TXPImageList::XPDraw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const
{
    // An index out of range, such as -1, draws nothing.
    if (index < 0 || index >= Count())
        return;
    const QImage& source = enabled ? FImages : FGray;
    painter.save();
    // The opacity multiplies each pixel's own alpha: 128 drawn as selected ends near 75. save and
    // restore give the caller's opacity back afterwards.
    painter.setOpacity(ConstantAlpha(style, enabled) / 255.0);
    painter.drawImage(QPoint(x, y), source, QRect(index * FWidth, 0, FWidth, FHeight));
    painter.restore();
}

void TXPImageList::DrawState(QPainter& painter, int x, int y, int index, bool enabled, bool, bool) const
{
    Draw(painter, index, x, y, ildNormal, enabled);
}

QIcon TXPImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    auto picture = [&](bool enabled) {
        QImage canvas(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        XPDraw(painter, index, 0, 0, ildNormal, enabled);
        painter.end();
        return QPixmap::fromImage(canvas);
    };
    QIcon icon(picture(true));
    // With its own Disabled pixmap the icon shows the list's grey look rather than one generated
    // by the style.
    icon.addPixmap(picture(false), QIcon::Disabled);
    return icon;
}
