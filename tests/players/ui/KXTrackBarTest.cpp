/*
 * Tests the seek and volume bars with a fake player and, for the volume, a fake system mixer. A
 * bar reads its driver on TimerTick, through the function given to SetDataSet, and writes to it
 * when the user or the test moves the thumb. The fakes log every write, so a test can tell showing
 * a value from setting it. The volume bar works on the master volume and turns to the player's own
 * where that cannot be reached. The screenshot tests check the captions first and then save
 * pictures.
 */
#include "players/ui/KXTrackBar.h"

#include "Screenshot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TFakeDriver : IKXBarDriver
{
    int32_t Total = 200000;
    int32_t At = 65000;
    bool Stopped = false;
    int32_t Max = 100;
    int32_t Vol = 50;
    std::vector<int32_t> Seeks;
    std::vector<int32_t> VolumesSet;

    int32_t NowPlayningTotalTime() override { return Total; }
    int32_t Position() override { return At; }
    // Records the seek without moving At, so the tests alone decide where the player is.
    void SetPosition(int32_t ms) override { Seeks.push_back(ms); }
    bool IsStopped() override { return Stopped; }
    int32_t MaxVolume() override { return Max; }
    int32_t Volume() override { return Vol; }
    void SetVolume(int32_t volume) override
    {
        VolumesSet.push_back(volume);
        // Kept as well as logged, so the next tick reads back what was set.
        Vol = volume;
    }
};

// The bar takes ownership of this object, so the flag and the log live in the test and are reached
// by pointer. They must outlive the bar, and the tests declare them before it.
struct TFakeSystemVolume : IKXSystemVolume
{
    bool* Reachable;
    int32_t Min = 0, Max = 65535, Vol = 0;
    std::vector<int32_t>* Set;

    TFakeSystemVolume(bool* reachable, std::vector<int32_t>* set) : Reachable(reachable), Set(set) {}
    bool Enablied() override { return *Reachable; }
    int32_t MinVolume() override { return Min; }
    int32_t MaxVolume() override { return Max; }
    int32_t Volume() override { return Vol; }
    void SetVolume(int32_t volume) override
    {
        Set->push_back(volume);
        Vol = volume;
    }
};

// A seek bar 230 pixels wide (200 pixels of travel) bound to the fake driver.
struct TSeekBarFixture
{
    TFakeDriver Driver;
    TKXPlayerTrackBar Bar;
    TSeekBarFixture()
    {
        Bar.resize(230, 18);
        // Captures the fixture's address, so the fixture must stay where it was built.
        Bar.SetDataSet([this] { return &Driver; });
        Bar.show();
    }
};

} // namespace

// 200 seconds over 200 pixels make one pixel a second, so 65000 ms puts the thumb at 65 and reads
// 1:05.
TEST(TKXPlayerTrackBar, FollowsThePlayerAndShowsElapsedOverLength)
{
    TSeekBarFixture f;
    f.Bar.TimerTick();
    EXPECT_EQ(f.Bar.MaxValue(), 200000);
    EXPECT_EQ(f.Bar.Position(), 65000);
    EXPECT_EQ(f.Bar.Caption(), QStringLiteral("1:05/3:20"));
    EXPECT_EQ(f.Bar.TumbPosition(), 65);

    f.Driver.Stopped = true;
    f.Driver.At = 0;
    f.Bar.TimerTick();
    EXPECT_TRUE(f.Bar.Caption().isEmpty()) << "a stopped player shows no times";
}

TEST(TKXPlayerTrackBar, WhileDraggedTheTimerLeavesItAndTheSeekComesOnceAtRelease)
{
    TSeekBarFixture f;
    f.Bar.TimerTick();
    // The grip is 15 pixels into the thumb, so the pointer at 150 puts the thumb at 135, which is
    // 135000 ms.
    QTest::mousePress(&f.Bar, Qt::LeftButton, {}, QPoint(80, 9)); // on the thumb (65 .. 95)
    QTest::mouseMove(&f.Bar, QPoint(120, 9));
    QTest::mouseMove(&f.Bar, QPoint(150, 9));
    EXPECT_TRUE(f.Bar.Pushed());
    const int32_t dragged = f.Bar.Position();
    EXPECT_EQ(dragged, 135000);
    // The player moves on during the drag, so a tick that followed it would show here.
    f.Driver.At = 70000;
    f.Bar.TimerTick();
    EXPECT_EQ(f.Bar.Position(), dragged) << "the timer must not pull the thumb back";
    EXPECT_TRUE(f.Driver.Seeks.empty());
    QTest::mouseRelease(&f.Bar, Qt::LeftButton, {}, QPoint(150, 9));
    // Comparing the whole log checks the value and that there was a single seek.
    EXPECT_EQ(f.Driver.Seeks, std::vector<int32_t>{dragged});
}

// A null driver is allowed: the tick and both setters must cope with it and leave the caption
// empty.
TEST(TKXPlayerTrackBar, WithoutADriverOnlyTheCaptionIsKept)
{
    TKXPlayerTrackBar bar;
    bar.SetDataSet([]() -> IKXBarDriver* { return nullptr; });
    bar.TimerTick();
    bar.SetMaxValue(1000);
    bar.SetPosition(500);
    EXPECT_TRUE(bar.Caption().isEmpty());
}

TEST(TKXVolumeTrackBar, ShowsTheMasterVolumeAndSetsItFromThePercent)
{
    bool reachable = true;
    std::vector<int32_t> set;
    auto system = std::make_unique<TFakeSystemVolume>(&reachable, &set);
    // Set before the object is moved into the bar, as system is empty afterwards.
    system->Min = 1000;
    system->Max = 3000;
    system->Vol = 2500; // 75 % of the way from the minimum
    TFakeDriver driver;
    TKXVolumeTrackBar bar(nullptr, std::move(system));
    bar.SetDataSet([&driver] { return &driver; });

    bar.TimerTick();
    EXPECT_EQ(bar.Position(), 75);
    EXPECT_EQ(bar.Caption(), QStringLiteral("75%"));
    EXPECT_TRUE(set.empty()) << "showing the volume does not write it back";
    EXPECT_EQ(bar.Mode(), vmGlobal);

    // A percent counts from the minimum: 1000 + 50 % of 2000 = 2000. The player's own volume stays
    // untouched in this mode.
    bar.SetPosition(50);
    EXPECT_EQ(set, std::vector<int32_t>{2000}) << "50 % of 1000 .. 3000";
    EXPECT_EQ(bar.Caption(), QStringLiteral("50%"));
    EXPECT_TRUE(driver.VolumesSet.empty());
}

// Once a tick finds the master volume out of reach, the bar stays in vmPlayer even when it comes
// back. The player's scale is 0 to 255, so 51 shows as 20 %.
TEST(TKXVolumeTrackBar, FallsBackToThePlayerForGoodWhereTheMasterVolumeIsOutOfReach)
{
    bool reachable = false;
    std::vector<int32_t> set;
    TFakeDriver driver;
    driver.Max = 255;
    driver.Vol = 51;
    TKXVolumeTrackBar bar(nullptr, std::make_unique<TFakeSystemVolume>(&reachable, &set));
    bar.SetDataSet([&driver] { return &driver; });

    bar.TimerTick();
    EXPECT_EQ(bar.Mode(), vmPlayer);
    EXPECT_EQ(bar.Position(), 20);

    reachable = true;
    bar.TimerTick();
    EXPECT_EQ(bar.Mode(), vmPlayer) << "the fallback stays";

    struct
    {
        // Rounded to the nearest step: 1 % of 255 is 2.55 and is sent as 3, 50 % is 127.5 and is
        // sent as 128.
        int32_t Percent, Sent;
    } const cases[] = {{0, 0}, {1, 3}, {100, 255}, {50, 128}};
    for (const auto& c : cases) {
        driver.VolumesSet.clear();
        // Setting the value a bar already has may send nothing, so in that case the bar first goes
        // one step off and is then brought back. The last logged volume is the one that counts.
        bar.SetPosition(c.Percent == bar.Position() ? c.Percent + 1 : c.Percent);
        if (c.Percent != bar.Position())
            bar.SetPosition(c.Percent);
        ASSERT_FALSE(driver.VolumesSet.empty()) << c.Percent;
        EXPECT_EQ(driver.VolumesSet.back(), c.Sent) << c.Percent << " %";
    }
    EXPECT_TRUE(set.empty());
}

TEST(TKXTrackBars, NeverTakeTheKeyboardFocusAndHandItBack)
{
    QWidget window;
    auto* edit = new QLabel(&window);
    // A QLabel takes no focus by default; with this policy the window has another widget that can
    // hold it.
    edit->setFocusPolicy(Qt::StrongFocus);
    auto* bar = new TKXPlayerTrackBar(&window);
    bar->setGeometry(0, 20, 200, 18);
    window.show();
    edit->setFocus();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 9));
    EXPECT_FALSE(bar->hasFocus());
}

namespace {

// The player toolbar as the main window lays it out, with a track playing.
struct TPlayerToolbar
{
    // Declared before Window, so it is still alive while the bars, children of Window, are
    // destroyed.
    TFakeDriver Driver;
    QWidget Window;
    TKXPlayerTrackBar* Seek;
    TKXVolumeTrackBar* Volume;

    TPlayerToolbar()
    {
        Driver.Total = 257000;
        Driver.At = 83000;
        Driver.Vol = 72;
        auto* layout = new QHBoxLayout(&Window);
        layout->addWidget(new QLabel(QStringLiteral("Кино — Группа крови"), &Window));
        Seek = new TKXPlayerTrackBar(&Window);
        Seek->setFixedSize(260, 18);
        Seek->SetDataSet([this] { return &Driver; });
        layout->addWidget(Seek);
        layout->addWidget(new QLabel(QStringLiteral("Громкость:"), &Window));
        Volume = new TKXVolumeTrackBar(&Window);
        Volume->setFixedSize(110, 18);
        Volume->SetDataSet([this] { return &Driver; });
        layout->addWidget(Volume);
        // Ticked by hand, so the bars show the driver's values without waiting for a timer.
        Seek->TimerTick();
        Volume->TimerTick();
    }
};

} // namespace

TEST(TKXPlayerTrackBar, Screenshot)
{
    TPlayerToolbar toolbar;
    // 83000 of 257000 ms. The check keeps a bar without data from being saved as the picture.
    ASSERT_EQ(toolbar.Seek->Caption(), QStringLiteral("1:23/4:17"));
    SaveScreenshot(*toolbar.Seek, QStringLiteral("KXPlayerTrackBar"));
    SaveScreenshot(toolbar.Window, QStringLiteral("KXPlayerToolbarBars"));
}

TEST(TKXVolumeTrackBar, Screenshot)
{
    TPlayerToolbar toolbar;
    ASSERT_EQ(toolbar.Volume->Caption(), QStringLiteral("72%"));
    SaveScreenshot(*toolbar.Volume, QStringLiteral("KXVolumeTrackBar"));

    TKXVolumeTrackBar vertical;
    vertical.resize(110, 24);
    // Turning the bar swaps its sides, so 110 by 24 becomes 24 by 110.
    vertical.ChangeOrientation(tbVertical);
    vertical.SetDataSet([&toolbar] { return &toolbar.Driver; });
    vertical.TimerTick();
    EXPECT_EQ(vertical.size(), QSize(24, 110));
    SaveScreenshot(vertical, QStringLiteral("KXVolumeTrackBarVertical"));
}
