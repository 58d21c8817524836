#pragma once
// The program's own high-colour image list: 32-bit images with their alpha channel, all of
// one size, kept side by side in one strip, with a grey copy of the strip for the disabled
// look. Drawing blends an image over what is there with each pixel's own alpha scaled by a
// constant one: 128 disabled (from the grey copy), 210 with the focus bit, 150 with the
// selected bit, 255 otherwise.
// Main thread.

#include "controls/KXImageList.h"

#include <QImage>
#include <QString>
#include <QStringList>

class TXPImageList : public TKXImageList
{
    Q_OBJECT
public:
    TXPImageList(int width, int height, QObject* parent = nullptr);

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    int Count() const override;

    // Appends an image, scaled to the list's size when it has another; returns its index.
    int Add(const QImage& image);
    // Appends every image of a strip (images side by side, each of the list's size).
    void AddStrip(const QImage& strip);
    // Appends the icons of the theme by name (missing ones are drawn from the style's
    // fallback), in order.
    void AddThemeIcons(const QStringList& names);
    void Clear();

    const QImage& Images() const { return FImages; }
    const QImage& Gray() const { return FGray; }
    bool Use32Ico() const { return true; }

    void Draw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const override;
    void XPDraw(QPainter& painter, int index, int x, int y, uint32_t style, bool enabled) const;
    // Selected and checked do not change the picture.
    void DrawState(QPainter& painter, int x, int y, int index, bool enabled, bool selected, bool checked) const;
    QIcon Icon(int index) const override;

    // The constant alpha of a draw.
    static int ConstantAlpha(uint32_t style, bool enabled);

private:
    // Rebuilds the grey copy after the images changed.
    void Change();

    int FWidth;
    int FHeight;
    QImage FImages;
    QImage FGray;
};

// Every pixel's colour becomes round(0.3 R + 0.59 G + 0.11 B) (halves to even); alpha stays.
QImage GrayCopy(const QImage& image);
