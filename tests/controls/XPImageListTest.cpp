/*
 * Checks the pixels TXPImageList produces: the grey copy it keeps, the strength each draw style
 * gives an image, and the icon made from a slot. Small images of known colours are added, drawn
 * over white and compared with values worked out by hand.
 */
#include "controls/XPImageList.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 3 x 1 image: white, pure red, pure blue, all opaque.
QImage Primaries()
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    image.setPixel(2, 0, qRgba(0, 0, 255, 255));
    return image;
}

// The list's image drawn over white.
QImage DrawnOverWhite(const TXPImageList& list, int index, uint32_t style, bool enabled)
{
    QImage canvas(list.Width(), list.Height(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    list.Draw(painter, index, 0, 0, style, enabled);
    return canvas;
}

// Allows a difference of 1 per channel, since blending may round either way. Alpha is not
// compared.
void ExpectNear(QRgb actual, int red, int green, int blue, const char* what)
{
    EXPECT_NEAR(qRed(actual), red, 1) << what;
    EXPECT_NEAR(qGreen(actual), green, 1) << what;
    EXPECT_NEAR(qBlue(actual), blue, 1) << what;
}

} // namespace

TEST(XPImageList, GreyCopyWeighsTheChannelsAndKeepsAlpha)
{
    QImage image = Primaries();
    image.setPixel(0, 0, qRgba(10, 20, 30, 77));
    const QImage gray = GrayCopy(image);
    EXPECT_EQ(gray.pixel(0, 0), qRgba(18, 18, 18, 77)); // 3 + 11.8 + 3.3 = 18.1
    // The weights are 0.3, 0.59 and 0.11 with the fraction dropped: 255 * 0.3 = 76.5 gives 76, and
    // 255 * 0.11 = 28.05 gives 28.
    EXPECT_EQ(qRed(gray.pixel(1, 0)), 76);
    EXPECT_EQ(qRed(gray.pixel(2, 0)), 28);
    EXPECT_EQ(GrayCopy(Primaries()).pixel(0, 0), qRgba(255, 255, 255, 255));
}

TEST(XPImageList, DrawsWithTheConstantAlphaOfItsStyleAndTheGreyCopyWhenDisabled)
{
    TXPImageList list(3, 1);
    list.Add(QImage()); // an empty slot first, so index 1 is tested
    ASSERT_EQ(list.Add(Primaries()), 1);
    // The empty image took a slot too, so the grey strip is two slots of 3 pixels wide.
    ASSERT_EQ(list.Gray().size(), QSize(6, 1));

    // Focus wins over selection, 210 and not 150, and a disabled image gets 128 even when
    // selected.
    const struct {
        uint32_t Style;
        bool Enabled;
        int Alpha;
    } cases[] = {{ildNormal, true, 255}, {ildFocus, true, 210}, {ildSelected, true, 150},
                 {ildFocus | ildSelected, true, 210}, {ildSelected, false, 128}};
    for (const auto& entry : cases) {
        const QImage drawn = DrawnOverWhite(list, 1, entry.Style, entry.Enabled);
        const int a = entry.Alpha;
        // Blends a channel over white: 0 at alpha 150 gives 255 * 105 / 255 = 105, and grey 76 at
        // 128 gives 165.
        auto over = [a](int value) { return (value * a + 255 * (255 - a)) / 255; };
        const int red = entry.Enabled ? 255 : 76;
        const int rest = entry.Enabled ? 0 : 76;
        ExpectNear(drawn.pixel(1, 0), over(red), over(rest), over(rest), "red");
        ExpectNear(drawn.pixel(0, 0), 255, 255, 255, "white");
    }
    // Outside the list nothing is drawn.
    EXPECT_EQ(DrawnOverWhite(list, 2, ildNormal, true).pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(DrawnOverWhite(list, -1, ildNormal, true).pixel(1, 0), qRgb(255, 255, 255));
}

TEST(XPImageList, IconOfAnImageShowsTheGreyLookWhenDisabled)
{
    TXPImageList list(3, 1);
    list.Add(Primaries());
    const QIcon icon = list.Icon(0);
    const QImage disabled = icon.pixmap(QSize(3, 1), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qRed(disabled.pixel(1, 0)), qGreen(disabled.pixel(1, 0)));
    // The icon keeps the half strength as transparency, because there is no background to blend
    // with yet.
    EXPECT_NEAR(qAlpha(disabled.pixel(1, 0)), 128, 1);
    EXPECT_TRUE(list.Icon(1).isNull());
}
