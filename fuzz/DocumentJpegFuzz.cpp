// The cover caches' JPEG decoder on arbitrary bytes; the first byte picks the box to fit (none
// or one of the caches' sizes). A damaged picture fails with a null image and never ends the
// process or overruns; a decoded one is not empty, fits its box and encodes again.
#include "views/document/KXJpegCodec.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const QSize boxes[] = {QSize(), QSize(128, 128), QSize(130, 130), QSize(16, 16), QSize(1, 1), QSize(300, 40)};
    const QSize box = boxes[data[0] % std::size(boxes)];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QImage picture = DecodeJpeg(bytes, box);
    if (picture.isNull())
        return 0;
    Check(!picture.size().isEmpty());
    if (box.isValid())
        Check(picture.width() <= box.width() && picture.height() <= box.height());
    const QByteArray again = EncodeJpeg(picture, 75);
    Check(!again.isEmpty());
    Check(DecodeJpeg(again).size() == picture.size());
    return 0;
}
