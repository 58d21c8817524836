/*
 * Builds each shared picture in a function-local static on the first call and returns a reference
 * to that same object afterwards, so painting and hit testing can ask for it often at no cost.
 */
#include "views/list/KXListImages.h"

#include "controls/KXIconTheme.h"
#include "controls/RateTrackbar.h"
#include "controls/SysImg.h"

#include <QCoreApplication>

TSysImageList& ListSystemImages()
{
    static TSysImageList* images = new TSysImageList(qApp); // the application owns it
    return *images;
}

const QImage& ListRateChecked()
{
    static const QImage picture = RatingStarsChecked();
    return picture;
}

const QImage& ListRateUnchecked()
{
    static const QImage picture = RatingStarsUnchecked();
    return picture;
}

namespace {

QImage FlagPicture(QIcon::Mode mode)
{
    const QIcon icon = ThemeIcon(QStringLiteral("flag-red"));
    // The ratio 1.0 keeps one image pixel per logical pixel, so width() can serve TrackControl
    // directly as the width of the flag's click zone.
    return icon.pixmap(QSize(16, 16), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

const QImage& ListFlagChecked()
{
    static const QImage picture = FlagPicture(QIcon::Normal);
    return picture;
}

const QImage& ListFlagUnchecked()
{
    static const QImage picture = FlagPicture(QIcon::Disabled);
    return picture;
}
