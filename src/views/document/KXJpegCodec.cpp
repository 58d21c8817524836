/*
 * Converts between QImage and JPEG bytes in memory. EncodeJpeg lays transparency onto white and
 * passes a 32-bit picture to EncodeInto; DecodeJpeg lets DecodeInto shrink the picture while
 * decoding and scales the remainder itself. Both workers set their jump point before creating the
 * codec object, and JumpOnError leads back to it, so the states that must survive the jump belong
 * to their callers.
 */
#include "views/document/KXJpegCodec.h"

#include <climits>
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>

#include <QImageReader>

#include <algorithm>
#include <vector>

namespace {

struct TJpegErrorManager
{
    // Must stay the first member: the library keeps a pointer to Base, and JumpOnError casts it
    // back to the whole structure.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

// The library requires that error_exit does not return, hence the jump.
[[noreturn]] void JumpOnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    std::longjmp(manager->Jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

void InstallErrorManager(TJpegErrorManager& manager, jpeg_error_mgr*& target)
{
    // jpeg_std_error fills in all the handlers, so ours have to be set after it.
    target = jpeg_std_error(&manager.Base);
    manager.Base.error_exit = JumpOnError;
    manager.Base.output_message = IgnoreMessage;
}

// The DCT scale denominator (1, 2, 4 or 8) that keeps width x height at least box's fit.
int DctDenominator(int width, int height, const QSize& box)
{
    if (box.isEmpty())
        return 1;
    // For 1000 x 800 and a 200 x 200 box the fit is 200 x 160. Halving gives 500 x 400, then 250 x
    // 200; 125 x 100 would be too small, so the result is 4.
    const QSize fitted = FitIntoBox(QSize(width, height), box);
    int denominator = 1;
    while (denominator < 8 && width / (denominator * 2) >= fitted.width()
           && height / (denominator * 2) >= fitted.height())
        denominator *= 2;
    return denominator;
}

// The most memory one decode may take, as for every picture Qt's readers read: a damaged
// header can claim 65535 x 65535 pixels in a few bytes. 0 leaves it unlimited.
qint64 DecodeMemoryLimit()
{
    // The limit is in megabytes; widening it first keeps the product from overflowing an int at
    // 2048.
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

// The decoder's state lives outside the function that calls setjmp, so that nothing the
// longjmp skips over needs destroying.
struct TDecodeState
{
    jpeg_decompress_struct Info{};
    TJpegErrorManager Errors{};
    QImage Picture;
};

bool DecodeInto(TDecodeState& state, const QByteArray& data, const QSize& box)
{
    jpeg_decompress_struct& info = state.Info;
    InstallErrorManager(state.Errors, info.err);
    // setjmp returns 0 at first; a later library error comes back here with 1, and the half-filled
    // picture is dropped.
    if (setjmp(state.Errors.Jump)) {
        jpeg_destroy_decompress(&info);
        state.Picture = QImage();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    const qint64 limit = DecodeMemoryLimit();
    if (limit > 0)
        info.mem->max_memory_to_use = long(std::min<qint64>(limit, LONG_MAX)); // beyond it: an error
    jpeg_read_header(&info, TRUE);
    // These settings follow jpeg_read_header, which puts its own defaults in them, and precede the
    // size calculation, which depends on the scale.
    info.out_color_space = JCS_EXT_BGRX; // the byte order of QImage::Format_RGB32 here
    info.scale_num = 1;
    info.scale_denom = (unsigned)DctDenominator(int(info.image_width), int(info.image_height), box);
    info.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&info);
    // Measures the reduced picture before it is allocated: 8000 x 6000 at 1/8 counts as 1000 x 750
    // x 4 = 3,000,000 bytes, not 192,000,000.
    if (limit > 0 && qint64(info.output_width) * info.output_height * 4 > limit) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    state.Picture = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (state.Picture.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = state.Picture.scanLine(int(info.output_scanline));
        // Decodes straight into the image's own row and advances output_scanline, which ends the
        // loop.
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct TEncodeState
{
    jpeg_compress_struct Info{};
    TJpegErrorManager Errors{};
    // Null makes jpeg_mem_dest allocate the output itself; EncodeJpeg copies the finished bytes
    // out of it.
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
};

bool EncodeInto(TEncodeState& state, const QImage& picture, int quality)
{
    jpeg_compress_struct& info = state.Info;
    InstallErrorManager(state.Errors, info.err);
    if (setjmp(state.Errors.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &state.Buffer, &state.Size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // Needs in_color_space set beforehand and also sets a quality, so ours comes after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QSize FitIntoBox(const QSize& source, const QSize& box)
{
    if (source.isEmpty() || box.isEmpty())
        return source;
    // Smaller pictures are enlarged too. The lower bound matters for extreme shapes: 5000 x 10 in
    // a 100 x 100 box gives 100 x 0, raised to 100 x 1.
    return source.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QByteArray EncodeJpeg(const QImage& picture, int quality)
{
    if (picture.isNull())
        return {};
    // Transparent parts go onto white, as a cover shown on a light list would show them.
    QImage opaque = picture;
    if (opaque.hasAlphaChannel()) {
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < opaque.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                const int a = qAlpha(in[x]);
                // Colours are already multiplied by alpha, so adding 255 - a blends with white:
                // red at alpha 128 is (128, 0, 0) and becomes (255, 127, 127).
                out[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
            }
        }
    } else if (opaque.format() != QImage::Format_RGB32) {
        // EncodeInto reads four bytes per pixel in this layout, so other formats are converted.
        opaque = opaque.convertToFormat(QImage::Format_RGB32);
    }
    TEncodeState state;
    const bool encoded = EncodeInto(state, opaque, quality);
    QByteArray result;
    if (encoded && state.Buffer != nullptr)
        result = QByteArray(reinterpret_cast<const char*>(state.Buffer), qsizetype(state.Size));
    std::free(state.Buffer);
    return result;
}

QImage DecodeJpeg(const QByteArray& data, const QSize& box)
{
    if (data.size() < 4)
        return {};
    TDecodeState state;
    if (!DecodeInto(state, data, box))
        return {};
    if (box.isEmpty())
        return state.Picture;
    const QSize fitted = FitIntoBox(state.Picture.size(), box);
    if (fitted == state.Picture.size())
        return state.Picture;
    // fitted already has the right proportions, so the scaling need not keep them again.
    return state.Picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
