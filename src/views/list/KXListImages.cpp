#include "views/list/KXListImages.h"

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
