/*
 * Checks the player side of the main window without opening a window. The parsing, geometry and
 * text functions are called directly with plain values. The equaliser tests put the logic object
 * over a built-in player whose callbacks are stubs, so a slider move can be followed into the
 * player's stored gain and back out through the logic's state. The launcher test builds a small
 * applications folder and reads the recorded calls.
 */
#include "catalogue/KXDataBase.h"
#include "mainwindow/KXEqualizerLogic.h"
#include "mainwindow/KXFocusedItemText.h"
#include "mainwindow/KXNowPlaying.h"
#include "mainwindow/KXPlayerBarLinks.h"
#include "mainwindow/KXWindowBackground.h"
#include "players/audio/KXBuiltInPlayer.h"

#include "FakeDesktop.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The callbacks give no audio player, empty texts and a false result, and run a posted call at
// once on the caller's thread, so a test sees its effect without an event loop. Gains still stick,
// as the player keeps them itself.
KXBuiltInPlayer MakeBuiltIn()
{
    return KXBuiltInPlayer([] { return std::unique_ptr<KXAudioPlayer>(); },
                           [](TKXDataBase*, TDBFieldID) { return QString(); },
                           [](const QString&, double&, double&, QString&) { return false; },
                           [](std::function<void()> call) { call(); });
}

} // namespace

TEST(KXNowPlayingTest, PictureNamesGiveTheListTheNumberAndTheBackground)
{
    struct TCase { const char* Name; int List; int Index; QColor Background; };
    // im1\12.FF0000 splits into list 1, index 12 and red. An index that is no number gives 0, a
    // colour that is absent or unreadable gives white, and a name of another form gives list 0.
    const TCase cases[] = {
        {"im1\\12.FF0000", 1, 12, QColor(0xFF, 0, 0)},
        {"im2\\3", 2, 3, Qt::white},
        {"im1\\7.FFFFFF", 1, 7, Qt::white},
        {"im1\\x.00FF00", 1, 0, QColor(0, 0xFF, 0)},
        {"im2\\4.zz", 2, 4, Qt::white},
        {"cover", 0, 0, Qt::white},
    };
    for (const TCase& c : cases) {
        const TMarqueeImageName name = ParseMarqueeImageName(QString::fromLatin1(c.Name));
        EXPECT_EQ(name.List, c.List) << c.Name;
        EXPECT_EQ(name.Index, c.Index) << c.Name;
        EXPECT_EQ(name.Background, c.Background) << c.Name;
    }
}

TEST(KXNowPlayingTest, DragThresholdAndGripLimits)
{
    EXPECT_FALSE(NowPlayingDragStarts(3, 3));
    EXPECT_TRUE(NowPlayingDragStarts(0, 4));
    EXPECT_TRUE(NowPlayingDragStarts(-4, 0));
    // 90 - 500 is raised to the minimum 70, 90 + 5000 is cut to 1920 - 100 = 1820, and 90 + 10
    // lies between the limits.
    EXPECT_EQ(GripWidth(90, -500, 70, 1920), 70);
    EXPECT_EQ(GripWidth(90, 5000, 70, 1920), 1820);
    EXPECT_EQ(GripWidth(90, 10, 70, 1920), 100);
}

TEST(KXNowPlayingTest, AMarqueeTextWiderThanItsViewComesBackFromTheRight)
{
    TMarqueeScroller scroller;
    scroller.SetWidths(5, 3);
    // Five steps put the left edge at -5, where a text 5 wide has just left the view; the sixth
    // moves it to the view's width, 3.
    for (int i = 0; i < 5; ++i)
        scroller.Step();
    EXPECT_EQ(scroller.TextLeft(), -5);
    scroller.Step();
    EXPECT_EQ(scroller.TextLeft(), 3); // enters again at the right edge
}

TEST(KXNowPlayingTest, TextsOfThePlayingAndTheFocusedItem)
{
    TKXDataBase db;
    const TDBFieldID id = db.NewItem();
    db.RelocateItem(id, QStringLiteral("C:\\Музыка\\Кино\\01 Группа крови.mp3"));
    db.SetArtist(id, QStringLiteral("Кино"));
    db.SetTitle(id, QStringLiteral("Группа крови"));
    db.SetLirics(id, QStringLiteral("Тёплое место, но улицы ждут"));
    EXPECT_TRUE(NowPlayingText(db, nullptr).isEmpty());
    const QString text = NowPlayingText(db, id);
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Кино</b>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Группа крови</b>"))) << text.toStdString();

    // A null id yields a usable record: no item, and the caption without the dash and addition
    // that a real item brings.
    const TKXFocusedItemText none = FocusedItemText(db, nullptr);
    EXPECT_FALSE(none.HasItem);
    EXPECT_EQ(none.LyricsCaption, QStringLiteral("Лирика"));
    const TKXFocusedItemText item = FocusedItemText(db, id);
    EXPECT_EQ(item.Lyrics, QStringLiteral("Тёплое место, но улицы ждут"));
    EXPECT_EQ(item.PlayCount, QStringLiteral("Ни разу не проигран."));
    EXPECT_EQ(item.Artist, QStringLiteral("Кино"));
    EXPECT_TRUE(item.LyricsCaption.startsWith(QStringLiteral("Лирика - "))) << item.LyricsCaption.toStdString();
    db.SetPlayCount(id, 3);
    EXPECT_TRUE(FocusedItemText(db, id).PlayCount.startsWith(QStringLiteral("Проигран раз - 3")));
}

TEST(KXEqualizerLogicTest, PositionsAreHundredthsAndGainsThousandthsOfADecibel)
{
    KXBuiltInPlayer player = MakeBuiltIn();
    TKXEqualizerLogic logic(&player);
    logic.SliderChanged(3, 1200);
    // 1200 hundredths are 12 dB, or 12000 thousandths: writing multiplies by 10. Reading 12005
    // back gives 1200, as the slider has no place for the last 5 thousandths.
    EXPECT_EQ(player.GetEq(3), 12000);
    player.SetEq(3, 12005);
    EXPECT_EQ(logic.State().Bands[3], 1200);
    logic.SliderChanged(EqPreampTag, -350);
    EXPECT_EQ(player.Preamp(), -3500);
    EXPECT_EQ(EqSliderCaption(EqPreampTag, -350), QStringLiteral("Общее усиление: -3.5 dB"));
    EXPECT_EQ(EqSliderCaption(0, 1200), QStringLiteral("0 - 115 Hz: 12 dB"));

    logic.Reset();
    EXPECT_EQ(player.Preamp(), 0);
    EXPECT_EQ(player.GetEq(3), 0);
}

TEST(KXEqualizerLogicTest, PresetsAreSavedByNameAndChosenByIndex)
{
    KXBuiltInPlayer player = MakeBuiltIn();
    TKXEqualizerLogic logic(&player);
    EXPECT_FALSE(logic.SaveAs(QString()));
    logic.SliderChanged(0, 600);
    ASSERT_TRUE(logic.SaveAs(QStringLiteral("Рок")));
    const int presets = int(logic.State().PresetNames.size());
    logic.SliderChanged(0, 900);
    ASSERT_TRUE(logic.SaveAs(QStringLiteral("Рок"))); // the same name replaces the preset
    EXPECT_EQ(int(logic.State().PresetNames.size()), presets);
    // Flattens the bands first, so 9000 can only come from the preset, and from its second save;
    // the first would give 6000.
    logic.Reset();
    logic.ChoosePreset(int(logic.State().PresetNames.indexOf(QStringLiteral("Рок"))));
    EXPECT_EQ(player.GetEq(0), 9000);
    EXPECT_EQ(logic.State().PresetName, QStringLiteral("Рок"));
}

TEST(KXEqualizerLogicTest, WithoutTheBuiltInPlayerNothingHappens)
{
    TKXEqualizerLogic logic(nullptr);
    EXPECT_FALSE(logic.Active());
    EXPECT_TRUE(logic.SliderChanged(3, 1200).isEmpty());
    EXPECT_FALSE(logic.SaveAs(QStringLiteral("Рок")));
    logic.Reset(); // no crash
}

TEST(KXPlayerBarLinksTest, SoundSettingsOpenThroughTheDesktopLauncherOrNotAtAll)
{
    TRecordingLauncher launcher;
    QTemporaryDir data;
    EXPECT_FALSE(OpenSoundSettings({data.path()}));
    EXPECT_TRUE(launcher.Calls.isEmpty());
    QDir(data.path()).mkpath(QStringLiteral("applications"));
    QFile entry(data.path() + QStringLiteral("/applications/pavucontrol.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nName=Volume\nExec=pavucontrol\n");
    entry.close();
    // Finding the entry is not enough to launch it. The checks above need no launcher and have run
    // by now.
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "no gio launcher here";
    EXPECT_TRUE(OpenSoundSettings({data.path()}));
    ASSERT_EQ(launcher.Calls.size(), 3);
    EXPECT_EQ(launcher.Calls[1], QStringLiteral("launch"));
    EXPECT_EQ(launcher.Calls[2], entry.fileName());
}

TEST(KXWindowBackgroundTest, ThePictureCoversTheScreenAndIsMixedTowardTheColour)
{
    // 1920 / 800 = 2.4 and 1080 / 600 = 1.8; the larger is taken, so no edge stays bare. An empty
    // picture gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(BackgroundScale({800, 600}, {1920, 1080}), 2.4);
    EXPECT_EQ(BackgroundScale({}, {1920, 1080}), 0);
    EXPECT_TRUE(DimmedBackground(QImage(), Qt::white, {1920, 1080}).isNull());

    // The target calls for 20 / 8 = 2.5 across and 12 / 6 = 2 down, so covering it takes a picture
    // of 20 x 15, of which 20 x 12 remain.
    QImage black(8, 6, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QImage dimmed = DimmedBackground(black, QColor(0xFF, 0x80, 0), {20, 12});
    ASSERT_EQ(dimmed.size(), QSize(20, 12));
    // 0 + 200 * (255 - 0) / 256 = 199; 200 * 128 / 256 = 100.
    EXPECT_EQ(dimmed.pixel(19, 11), qRgb(199, 100, 0));
    EXPECT_EQ(BackgroundFileName(QStringLiteral("default"), QStringLiteral("/opt/korvex")),
              QStringLiteral("/opt/korvex/defbackground.jpg"));
    EXPECT_EQ(BackgroundFileName(QStringLiteral("/home/фон.jpg"), QStringLiteral("/opt/korvex")),
              QStringLiteral("/home/фон.jpg"));
}
