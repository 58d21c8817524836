#pragma once
// JPEG thumbnails through libjpeg-turbo. The library's default error handler ends the
// process; ours turns every error into a failed result, so a damaged picture never takes the
// program down.
//
// Thread rules: any thread, several at once (no shared state).

#include <QByteArray>
#include <QImage>
#include <QSize>

// The picture as a baseline JPEG of the given quality (1 to 100); empty when it has no pixels
// or cannot be encoded.
QByteArray EncodeJpeg(const QImage& picture, int quality);

// Decodes a JPEG. With a box, the decoder scales down by the largest DCT factor (1/2 to 1/8)
// that keeps the picture at least as large as the box fits, then the picture is scaled
// smoothly to fit the box, keeping its proportions. A null image when the data is no JPEG or
// is damaged, or when the picture needs more memory than Qt's image readers may take
// (QImageReader::allocationLimit()).
QImage DecodeJpeg(const QByteArray& data, const QSize& box = QSize());

// The size of a picture of size source fitted into box, keeping its proportions.
QSize FitIntoBox(const QSize& source, const QSize& box);
