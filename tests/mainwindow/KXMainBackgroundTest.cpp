/*
 * Checks how a background picture is loaded, tinted with the profile's background colour and
 * handed on to the spectrum page. The first test works on plain images, the second on a bare
 * widget that receives colour change events, and the third on a whole main window. The profile
 * colours and the tree background are shared by the whole process, so the tests that change them
 * undo it at the end.
 */
#include "mainwindow/KXBottomPanel.h"
#include "mainwindow/KXMainBackground.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXPlayerPanes.h"
#include "mainwindow/KXProgramStart.h"
#include "mainwindow/KXSpectrumPage.h"
#include "mainwindow/KXWindowBackground.h"
#include "platform/RegIniFile.h"
#include "views/colors/KXColors.h"
#include "views/list/FixVirtualStringTree.h"

#include "ScriptedQuestions.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

TEST(KXSpectrumBackgroundTest, ThePartUnderThePageIsCopiedAndLoweredBy200)
{
    QImage window(100, 50, QImage::Format_RGB32);
    window.fill(QColor(10, 10, 10));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            window.setPixelColor(x, y, QColor(250, 220, 30));
    // The rectangle starts at (40, 10), so its first ten columns lie in the bright half and the
    // rest in the dark one.
    const QImage back = SpectrumBackground(window, QRect(40, 10, 20, 10));
    ASSERT_EQ(back.size(), QSize(20, 10));
    // Each channel loses 200 and stops at 0: 250 gives 50, 220 gives 20, 30 gives 0. Pixel (15, 5)
    // below comes from (55, 15) in the dark half, where 10 gives 0.
    EXPECT_EQ(back.pixelColor(0, 0), QColor(50, 20, 0));
    EXPECT_EQ(back.pixelColor(15, 5), QColor(0, 0, 0));
    EXPECT_TRUE(SpectrumBackground(QImage(), QRect(0, 0, 20, 10)).isNull());
}

TEST(KXMainBackgroundTest, APictureIsLoadedOnceItsColourChangesAndAMissingOneChangesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("фон.png"));
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(file));
    // A copy, taken before the shared array is changed, from which the last lines of the test
    // restore it.
    const TKXColorsArray saved = CurrentProfileColors();
    CurrentProfileColors()[clKXBackground] = RGBColor(255, 255, 255);

    QWidget window;
    TKXMainBackground background(window);
    int loads = 0;
    background.OnLoaded = [&] { ++loads; };
    background.LoadBackGround(file);
    ASSERT_FALSE(background.Picture().isNull());
    // The 80 × 60 picture is scaled to the screen, not to the window.
    EXPECT_EQ(background.Picture().size(), window.screen()->geometry().size());
    // 200 + 200 × (255 − 200) / 256 = 242 for red, 40 + 200 × 215 / 256 = 207 for the others.
    EXPECT_EQ(background.Picture().pixelColor(0, 0), QColor(242, 207, 207));
    EXPECT_EQ(background.MbkFileName(), file);
    EXPECT_FALSE(TRegIniFile(KorvexRootKey()).ReadString(QString(), QStringLiteral("MainBK"), QString()).isEmpty());

    QEvent colours(ColorsChangedEventType());
    QApplication::sendEvent(&window, &colours);
    EXPECT_EQ(loads, 1) << "the same background colour loads nothing again";
    CurrentProfileColors()[clKXBackground] = RGBColor(0, 0, 0);
    QApplication::sendEvent(&window, &colours);
    EXPECT_EQ(loads, 2);
    // The tint starts from the file's colours again, not from the tinted picture: 200 − 156 = 44
    // for red and 40 − 31 = 9 for the others. Starting from 242 would give 53.
    EXPECT_EQ(background.Picture().pixelColor(0, 0), QColor(200 - 200 * 200 / 256, 40 - 200 * 40 / 256, 9));

    // A file that cannot be loaded leaves both the name and the picture of the last good one.
    background.LoadBackGround(dir.filePath(QStringLiteral("нет такого.jpg")));
    EXPECT_EQ(background.MbkFileName(), file);
    EXPECT_FALSE(background.Picture().isNull());
    CurrentProfileColors() = saved;
    UnsetSharedTreeBackground(); // the lists of later tests paint without it
}

TEST(KXMainBackgroundTest, TheSpectrumShowsTheWindowBackgroundOnlyWhenTicked)
{
    RegisterPlayerDrivers();
    TScriptedQuestions questions;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("фон.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(220, 220, 220));
    ASSERT_TRUE(picture.save(file));
    TKorvexMain window(TKXMainData::Instance(), {});
    TKXPlayerPanes& panes = *window.findChild<TKXPlayerPanes*>(QStringLiteral("PlayerPanes"));
    TKXSpectrumPage& spectrum = *panes.BottomPanel().SpectrumPage();
    QAction* ticked = window.findChild<QAction*>(QStringLiteral("ZpBackground"));
    ASSERT_NE(ticked, nullptr);
    // Switched off explicitly, so that the start does not depend on a stored setting.
    ticked->setChecked(false);
    window.resize(900, 600);
    window.show();
    panes.BottomPanel().ShowPage(&spectrum);
    // The page has to be laid out before the picture is loaded, because the part cut out for it is
    // compared with its size below.
    QApplication::processEvents();
    EXPECT_FALSE(spectrum.BackgroundShown()) << "no window background yet";
    panes.Background().LoadBackGround(file);
    // The part is prepared even while the option is off, so ticking it later needs no new loading.
    EXPECT_EQ(spectrum.FFTBack().size(), spectrum.size());
    EXPECT_FALSE(spectrum.BackgroundShown());
    ticked->setChecked(true);
    EXPECT_TRUE(spectrum.BackgroundShown());
    ticked->setChecked(false);
    UnsetSharedTreeBackground();
}
