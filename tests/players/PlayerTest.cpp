/*
 * Checks what drivers have in common with no real player running: the base class, a fake driver
 * that logs the actions it gets, the driver list, and the helpers that turn text into HTML. The
 * state tests set a raw state on the fake, clear its log, call a method and count the actions
 * logged. The list test uses the fake for its key alone, and the HTML test compares plain strings.
 */
#include "FakePlayer.h"

#include "players/PlayerTechInfo.h"
#include "players/PlayersList.h"

#include <gtest/gtest.h>

TEST(PlayerTest, TheNullPlayerAnswersNothingToEveryAction)
{
    TCustomPlayer null;
    // The argument is 7 and not 0, so an action that merely gave its argument back would be
    // caught.
    for (int action = 0; action < PlayerActionCount; ++action)
        EXPECT_EQ(null.ExecAction(TPlayerAction(action), 7), 0) << action;
    EXPECT_FALSE(null.CanUsePlaer());
    EXPECT_FALSE(null.Ready());
    EXPECT_EQ(null.PlayState(), psStop);
    EXPECT_EQ(null.KeyName(), QStringLiteral("NULL Player"));
    EXPECT_TRUE(null.DisplayName().isEmpty());
    EXPECT_TRUE(null.PlayningFileName().isEmpty());
}

TEST(PlayerTest, PlayPauseAndPlayStateSendWhatTheStateCallsFor)
{
    const struct { int Raw; TPlayerAction Sent; } cases[] = {
        {1, paPause}, {3, paPause}, {0, paPlay}, {7, paPlay},
    };
    for (const auto& c : cases) {
        TFakePlayer player;
        player.RawState = c.Raw;
        // Emptied after the state is set, so the counts below cover PlayPause alone.
        player.ClearLog();
        player.PlayPause();
        EXPECT_EQ(player.Count(c.Sent), 1) << c.Raw;
        EXPECT_EQ(player.Count(paSetNowPlayningIndex), 0) << c.Raw; // Play(-1) keeps the index
    }

    TFakePlayer player;
    player.RawState = 1;
    player.ClearLog();
    // Raw state 1 already counts as playing, so asking for psPlay must send none of the three
    // commands.
    player.SetPlayState(psPlay);
    EXPECT_EQ(player.Count(paPlay) + player.Count(paStop) + player.Count(paPause), 0);
    player.Play(0);
    // The index has to reach the player before paPlay, so the last two log entries are checked in
    // order.
    EXPECT_EQ(player.Log.at(player.Log.size() - 2), paSetNowPlayningIndex);
    EXPECT_EQ(player.Log.back(), paPlay);
}

TEST(PlayerTest, TextActionsAreCopiedFromTheDriversText)
{
    TFakePlayer player;
    EXPECT_EQ(player.DisplayName(), QStringLiteral("Проверочный плеер"));
    const auto raw = reinterpret_cast<const char16_t*>(player.ExecAction(exDisplayName, 0));
    EXPECT_EQ(QString::fromUtf16(raw), QStringLiteral("Проверочный плеер")); // a whole pointer, not 32 bits of it
}

TEST(PlayersListTest, DriversAreKeptInKeyOrderWithoutCaseAndOncePerKey)
{
    TPlayersList list;
    EXPECT_TRUE(list.Add(std::make_unique<TFakePlayer>(QStringLiteral("winamp"))));
    EXPECT_TRUE(list.Add(std::make_unique<TFakePlayer>(QStringLiteral("LibZPlay"))));
    EXPECT_TRUE(list.Add(std::make_unique<TFakePlayer>(QStringLiteral("aimp"))));
    // Differs from the third key only in case, so it is refused and the count stays at 3.
    EXPECT_FALSE(list.Add(std::make_unique<TFakePlayer>(QStringLiteral("AIMP"))));
    ASSERT_EQ(list.Count(), 3);
    // Comparing plain character codes would put LibZPlay first, as L is 76 and a is 97.
    EXPECT_EQ(list.KeyAt(0), QStringLiteral("aimp"));
    EXPECT_EQ(list.KeyAt(1), QStringLiteral("LibZPlay"));
    EXPECT_EQ(list.KeyAt(2), QStringLiteral("winamp"));
    EXPECT_EQ(list.Find(QStringLiteral("WINAMP")), list.GetItem(2));
    EXPECT_TRUE(IsBuiltInPlayer(list.GetItem(1)));
}

TEST(PlayerTechInfoTest, AddressesBecomeLinksWithTheChosenCaptionAndOutsideTextIsEscaped)
{
    const struct { QString Text; uint32_t Flags; QString Html; } cases[] = {
        {QStringLiteral("Сайт: www.example.com/news/list?id=5&p=2 — новости"), lpHost | lpPath,
         QStringLiteral("Сайт: <a href=\"http://www.example.com/news/list?id=5&amp;p=2\">www.example.com/news/list</a> — новости")},
        {QStringLiteral("http://ftp.site.org:8080/a#top"), lpScheme | lpHost | lpPort | lpFragment,
         QStringLiteral("<a href=\"http://ftp.site.org:8080/a#top\">http://ftp.site.org:8080#top</a>")},
        {QStringLiteral("<b>без ссылок</b>"), lpHost, QStringLiteral("&lt;b&gt;без ссылок&lt;/b&gt;")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkifyText(c.Text, c.Flags), c.Html) << c.Text.toStdString();

    EXPECT_TRUE(TechInfoTable({}).isEmpty());
    // Empty fields give no row, so only the second and third of the four values appear.
    EXPECT_EQ(TechInfoTable({QString(), QStringLiteral("5.66"), QStringLiteral("Nullsoft"), QString()}),
              QStringLiteral("<table><tr><td>Версия файла</td><td><b>5.66</b></td></tr>\r\n"
                             "<tr><td>Производитель</td><td>Nullsoft</td></tr>\r\n</table>"));
}
