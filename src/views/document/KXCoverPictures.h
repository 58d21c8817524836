#pragma once
// The two pictures every cover cache draws with: the default cover "DEFCOVER" (a JPEG of
// 314 x 306 pixels, shown while an album's cover is not known or when it has none) and the
// shadow frame "SHADOWFRAME" (a 20 x 20 PNG with alpha, cut into corners and edges around a
// cover). Both are decoded once, at first use.
//
// Thread rules: main thread (they are drawn there).

#include <QImage>
#include <QRect>

class QPainter;

const QImage& DefaultCoverBitmap();
const QImage& ShadowFramePicture();

// Draws the shadow frame into r, corners 7 pixels, edges stretched, the middle left alone;
// nothing when r is 16 pixels wide or high or less.
void DrawShadowFrame(QPainter& target, const QRect& r);

// The default cover scaled to fit width x height: by the width first, by the height when the
// result is too high; the sizes are cut, not rounded.
QImage ScaledDefaultCover(int width, int height);
