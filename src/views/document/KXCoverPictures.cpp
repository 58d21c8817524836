/*
 * Decodes the two built-in pictures from the program's resources and draws with them.
 * Function-local statics hold the decoded images, so a resource that cannot be read stays a null
 * image for the rest of the run; DrawShadowFrame then draws nothing and ScaledDefaultCover returns
 * an empty image.
 */
#include "views/document/KXCoverPictures.h"

#include "views/document/KXJpegCodec.h"

#include <QFile>
#include <QPainter>

static void InitCoverPictureResources()
{
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(KXCoverPictures);
}

static QByteArray ResourceBytes(const char* name)
{
    // The comma expression runs the registration once and yields true; it must come before the
    // first open.
    static const bool registered = (InitCoverPictureResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/korvex/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const QImage& DefaultCoverBitmap()
{
    static const QImage picture = DecodeJpeg(ResourceBytes("DEFCOVER"));
    return picture;
}

const QImage& ShadowFramePicture()
{
    static const QImage picture =
        QImage::fromData(ResourceBytes("SHADOWFRAME"), "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

void DrawShadowFrame(QPainter& target, const QRect& r)
{
    // Rt and B are the rectangle's outer edges, as the piece table counts them.
    const int l = r.left(), t = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
    if (r.width() <= 16 || r.height() <= 16)
        return;
    const QImage& shadow = ShadowFramePicture();
    if (shadow.isNull())
        return;
    struct Piece { QRect Source, Target; };
    // For r 140 wide with l = 0, the corners start at 0 and 133, and the source strip 1 pixel wide
    // is stretched over the 126 between them.
    const Piece pieces[] = {
        {{0, 0, 7, 7}, {l, t, 7, 7}},
        {{10, 0, 7, 7}, {rt - 7, t, 7, 7}},
        {{0, 10, 7, 7}, {l, b - 7, 7, 7}},
        {{10, 10, 7, 7}, {rt - 7, b - 7, 7, 7}},
        {{8, 10, 1, 7}, {l + 7, b - 7, rt - l - 14, 7}},
        {{8, 0, 1, 7}, {l + 7, t, rt - l - 14, 7}},
        {{0, 7, 7, 1}, {l, t + 7, 7, b - t - 14}},
        {{10, 7, 7, 1}, {rt - 7, t + 7, 7, b - t - 14}},
    };
    for (const Piece& piece : pieces)
        target.drawImage(piece.Target, shadow, piece.Source);
}

QImage ScaledDefaultCover(int width, int height)
{
    const QImage& source = DefaultCoverBitmap();
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    const double w = source.width(), h = source.height();
    double scale = width / w;
    int scaledW = int(w * scale), scaledH = int(h * scale);
    // For 128 x 128 the height is 306 * 128 / 314 = 124.7, cut to 124, and fits. For 200 x 100 the
    // width gives a height of 194, so the height sets the scale and the width becomes 102.
    if (scaledH > height) {
        scale = height / h;
        scaledW = int(w * scale);
        scaledH = int(h * scale);
    }
    if (scaledW <= 0 || scaledH <= 0)
        return {};
    return source.scaled(scaledW, scaledH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
