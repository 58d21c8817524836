/*
 * Runs CheckPlayer on fake drivers and scripted answers, so no real player program is needed. A
 * null player is replaced by the first driver whose program is found, an unusable one leads to a
 * question and then to the settings callback, and a usable one is left alone.
 */
#include "catalogue/KXDataBase.h"
#include "mainwindow/KXStartDecisions.h"
#include "players/KXPlayer.h"
#include "players/PlayersList.h"

#include "ScriptedQuestions.h"

#include <gtest/gtest.h>

namespace {

class TFakeDriver : public TCustomPlayer
{
public:
    TFakeDriver(QString key, bool usable, bool findsExe) : FKey(std::move(key)), FUsable(usable), FFindsExe(findsExe) {}
    QString KeyName() const override { return FKey; }
    // Finding its program is what makes an outside player usable.
    bool FindExe() override
    {
        FUsable = FUsable || FFindsExe;
        return FFindsExe;
    }
    intptr_t ExecAction(TPlayerAction action, intptr_t data) override
    {
        // Just the usability query is answered here; other actions go to the base class.
        if (action == exGetCanUsePlaer)
            return FUsable ? 1 : 0;
        return TCustomPlayer::ExecAction(action, data);
    }

private:
    QString FKey;
    bool FUsable, FFindsExe;
};

TEST(KXPlayerCheckTest, TheNullPlayerGivesWayToTheFirstDriverFoundWithoutAQuestion)
{
    TScriptedQuestions questions;
    TKXDataBase dataBase;
    TKXPlayer player(&dataBase, TKXPlayer::TWatchMode::wmManual);
    player.SetControl(nullptr);
    TPlayersList drivers;
    // The driver that cannot be found stands first, so the check has to pass over it and go on to
    // the second.
    drivers.Add(std::make_unique<TFakeDriver>(QStringLiteral("Winamp"), false, false));
    drivers.Add(std::make_unique<TFakeDriver>(QStringLiteral("AIMP"), false, true));
    int settingsOpened = 0;
    CheckPlayer(player, drivers, [&] { ++settingsOpened; });
    EXPECT_EQ(player.Control()->KeyName(), QStringLiteral("AIMP"));
    EXPECT_TRUE(questions.Asked.isEmpty());
    EXPECT_EQ(settingsOpened, 0);
    // The drivers are declared after the player and destroyed before it, so the player must let go
    // of its driver first.
    player.SetControl(nullptr);
}

TEST(KXPlayerCheckTest, AnUnusablePlayerOffersItsSettingsAndAUsableOneIsLeftAlone)
{
    TScriptedQuestions questions;
    questions.Answer(mrYes);
    TKXDataBase dataBase;
    TKXPlayer player(&dataBase, TKXPlayer::TWatchMode::wmManual);
    TPlayersList drivers;
    drivers.Add(std::make_unique<TFakeDriver>(QStringLiteral("Winamp"), false, false));
    int settingsOpened = 0;
    player.SetControl(drivers.GetItem(0));
    CheckPlayer(player, drivers, [&] { ++settingsOpened; });
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(questions.Asked.value(0),
              QStringLiteral("Проигрыватель не выбран, или настроен некорректно.\r\nНастроить используемый проигрыватель сейчас?"));

    TFakeDriver usable(QStringLiteral("Свой"), true, true);
    player.SetControl(&usable);
    CheckPlayer(player, drivers, [&] { ++settingsOpened; });
    EXPECT_EQ(settingsOpened, 1);
    // Both counters carry over from the first half, so an unchanged 1 means that nothing was asked
    // or opened this time.
    EXPECT_EQ(questions.Asked.size(), 1);
    player.SetControl(nullptr);
}

} // namespace
