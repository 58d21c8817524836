/*
 * Checks the life of toasts from request to closing: delivery from another thread, stacking at one
 * place, the five-second limit and the click. The fixture gives the host a clock of its own, and
 * Advance moves that clock, ticks the open toasts and runs the event loop, so ages are exact and
 * no test has to wait.
 */
#include "controls/NotificationHost.h"
#include "controls/NotifyWindow.h"

#include "Screenshot.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace {

class NotificationHostTest : public ::testing::Test
{
protected:
    NotificationHostTest() { Host.SetClock([this] { return Now; }); }
    // This body runs before the members are destroyed, so the toasts close and their pending
    // events are handled while Host still exists.
    ~NotificationHostTest() override
    {
        for (TNotifyDlg* toast : Host.Toasts())
            toast->close();
        QApplication::processEvents();
    }

    void Advance(int64_t ms)
    {
        // The clock has to move before the ticks, so that they work with the new time.
        Now += ms;
        for (TNotifyDlg* toast : Host.Toasts())
            toast->Tick();
        QApplication::processEvents();
    }

    // Now stands before Host so that it is initialised first and outlives it, since the host's
    // clock reads it.
    int64_t Now = 1000;
    TNotificationHost Host;
};

} // namespace

TEST_F(NotificationHostTest, RequestsFromAnyThreadShowOnTheMainThreadAtOnePlaceAndEachLivesFiveSeconds)
{
    std::thread worker([] { ShowNotification(QStringLiteral("Обновление базы данных завершино."), 0); });
    worker.join();
    EXPECT_TRUE(Host.Toasts().isEmpty()); // shown when the event loop delivers the request
    QApplication::processEvents();
    ASSERT_EQ(Host.Toasts().size(), 1);
    TNotifyDlg* first = Host.Toasts().first();
    EXPECT_EQ(first->thread(), QApplication::instance()->thread());
    EXPECT_EQ(first->Mes(), QStringLiteral("Обновление базы данных завершино."));

    Advance(2000);
    ShowNotification(QStringLiteral("Искомый элемент не найден."), 1);
    QApplication::processEvents();
    ASSERT_EQ(Host.Toasts().size(), 2);
    TNotifyDlg* second = Host.Toasts().last();
    Advance(200);
    EXPECT_EQ(second->geometry(), first->geometry()); // on top of the first, at the same place
    EXPECT_EQ(second->geometry().height(), 75);

    // The first toast is now 2000 + 200 + 2800 = 5000 ms old and goes. The second is 3000 ms old,
    // so it lasts another 1999 ms and closes on the next one.
    Advance(2800); // five seconds of the first
    ASSERT_EQ(Host.Toasts().size(), 1);
    EXPECT_EQ(Host.Toasts().first(), second);
    Advance(1999);
    EXPECT_EQ(Host.Toasts().size(), 1);
    Advance(1);
    EXPECT_TRUE(Host.Toasts().isEmpty());
}

TEST_F(NotificationHostTest, AClickClosesTheToastAfterItsHandler)
{
    TNotifyDlg* toast = Host.Show(QStringLiteral("Во время операции произошли ошибки."), 1);
    int clicks = 0;
    toast->OnClick = [&](TNotifyDlg* sender) { clicks += sender == toast; };
    // The toast must have grown first, because a click at height 30 would miss its opening frames.
    Advance(200);
    QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(100, 30));
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Host.Toasts().isEmpty());
}

TEST_F(NotificationHostTest, Screenshot)
{
    const struct {
        const char* Name;
        const char* Message;
        int Image;
    } toasts[] = {
        {"TNotifyDlg", "Обновление базы данных завершино.\nДобавлено файлов: 1 254", 0},
        {"TNotifyDlgError", "Во время операции произошли ошибки: «Кино — Группа крови.mp3» & <b>", 1},
        {"TNotifyDlgWarning", "Искомый элемент не найден.", 2},
    };
    for (const auto& entry : toasts) {
        TNotifyDlg* toast = Host.Show(QString::fromUtf8(entry.Message), entry.Image);
        // Three rounds of 1000 ms keep even the oldest toast below five seconds.
        Advance(1000);
        SaveScreenshot(*toast, QString::fromLatin1(entry.Name));
    }
}
