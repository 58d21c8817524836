/*
 * Converts between QImage and the flat word layout of TKXBitmap, copying the pixels in both
 * directions.
 */
#include "filework/KXBitmapBlock.h"

#include <cstring>

// Bitmap() casts the start of FWords to TKXBitmap, so the pixels must begin at word 2.
static_assert(sizeof(TKXBitmap) == 2 * sizeof(uint32_t), "the pixels follow two words");

TKXBitmapBlock::TKXBitmapBlock(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto width = uint32_t(pixels.width()), height = uint32_t(pixels.height());
    FWords.assign(2 + size_t(width) * height, 0);
    FWords[0] = width;
    FWords[1] = height;
    // Copying by scan line keeps the block packed whatever the image's own stride: in a 3 by 2
    // image row 1 starts at word 5.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&FWords[2 + size_t(y) * width], pixels.constScanLine(int(y)), width * sizeof(uint32_t));
}

TKXBitmapBlock::TKXBitmapBlock(uint32_t width, uint32_t height) : FWords(2 + size_t(width) * height, 0)
{
    FWords[0] = width;
    FWords[1] = height;
}

QImage KXBitmapToImage(const TKXBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->Width == 0 || bitmap->Height == 0)
        return QImage();
    // This QImage only wraps the foreign memory; copy() gives the result pixels of its own, so it
    // may outlive the bitmap.
    const auto* pixels = reinterpret_cast<const uchar*>(KXBitmapPixels(bitmap));
    return QImage(pixels, int(bitmap->Width), int(bitmap->Height), int(bitmap->Width * sizeof(uint32_t)),
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}
