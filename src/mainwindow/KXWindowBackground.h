#pragma once
// The main window's background picture, made once per change at screen size: the picture
// scaled to cover the screen (by the larger of the two ratios, cropped at the right and the
// bottom) and mixed toward the colour profile's background colour at 200/256, so painting
// never scales or blends.
//
// Thread rules: any thread (images only).

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The scale that makes the picture cover the screen; 0 for an empty picture.
double BackgroundScale(QSize picture, QSize screen);
// The dimmed screen-sized background; null for an empty picture.
QImage DimmedBackground(const QImage& picture, QColor colour, QSize screen);
// The spectrum page's background: the part of the window background under the page (area in
// the window's coordinates), every colour channel lowered by 200 and kept at 0 or above; null
// when the window has no background.
QImage SpectrumBackground(const QImage& windowBackground, QRect area);
// "default" stands for "defbackground.jpg" in the program folder.
QString BackgroundFileName(const QString& name, const QString& programFolder);
