#pragma once
// Screenshots of windows for a person to look at: a test shows the window with realistic
// data and saves what it paints as build/screenshots/<name>.png.
// Header-only, shared by every test program that shows a window.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

inline QString ScreenshotPath(const QString& name)
{
    const QString folder = QStringLiteral(KORVEX_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

// Shows the widget (if it is not shown yet), lets it lay out and paint, and saves it.
inline void SaveScreenshot(QWidget& widget, const QString& name)
{
    if (!widget.isVisible())
        widget.show();
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    const QPixmap picture = widget.grab();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_TRUE(picture.save(ScreenshotPath(name))) << name.toStdString();
}
