#pragma once
// The pictures every catalogue list shares: the system image list of file-type icons and the
// rating and flag pictures of the in-cell controls. Made on first use. Main thread only.

#include <QImage>

class TSysImageList;

TSysImageList& ListSystemImages();
const QImage& ListRateChecked();
const QImage& ListRateUnchecked();
// The user-flag mark, set and not set.
const QImage& ListFlagChecked();
const QImage& ListFlagUnchecked();
