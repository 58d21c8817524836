#pragma once
// Pictures as they cross the plug-in boundary (TKXBitmap: two counts, then the pixels as
// premultiplied 0xAARRGGBB words). TKXBitmapBlock holds one that the host lends (image lists,
// program icons); KXBitmapToImage reads one that a plug-in handed over.
//
// Thread rules: none of their own.

#include "pluginapi/KXExportHeader.h"

#include <QImage>

#include <cstdint>
#include <vector>

class TKXBitmapBlock
{
public:
    explicit TKXBitmapBlock(const QImage& image);
    // Transparent pixels (a width of 0 makes an empty image list of that height).
    TKXBitmapBlock(uint32_t width, uint32_t height);
    const TKXBitmap* Bitmap() const { return reinterpret_cast<const TKXBitmap*>(FWords.data()); }

private:
    std::vector<uint32_t> FWords; // Width, Height, then the pixels
};

// A copy of the pixels; a null image for a null bitmap or one without pixels.
QImage KXBitmapToImage(const TKXBitmap* bitmap);
