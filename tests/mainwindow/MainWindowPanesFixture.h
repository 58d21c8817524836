/*
 * Swaps the player and empties the catalogue in the shared TKXMainData before each test and undoes
 * both afterwards. Tests fill the catalogue with AddSong and reach the panes of their own window
 * through Panes.
 */
#pragma once
// A main window's panes over the program's shared data with an empty catalogue and a fake
// player that plays nothing; everything is put back afterwards.

#include "catalogue/KXDataBase.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXPlayerPanes.h"
#include "mainwindow/KXProgramStart.h"
#include "players/KXPlayer.h"

#include "../players/FakePlayer.h"
#include "ScriptedQuestions.h"

#include <gtest/gtest.h>

struct TMainWindowPanesFixture : ::testing::Test
{
    static void SetUpTestSuite() { RegisterPlayerDrivers(); }
    TKXMainData& Data = TKXMainData::Instance();
    TKXDataBase& DB = Data.KXDataSet().DataBase();
    TScriptedQuestions Questions;
    TFriendlyFakePlayer Fake;
    // Read while the members are initialised, before the constructor body installs the fake, so it
    // holds the player to put back.
    TCustomPlayer* Before = Data.Player().Control();

    TMainWindowPanesFixture()
    {
        DB.Clear();
        Data.Player().SetControl(&Fake);
    }
    ~TMainWindowPanesFixture() override
    {
        // The playlist is disconnected while the fake is still the current player. Fake itself is
        // destroyed after this body, so the shared data has let go of it by then.
        Data.Player().DisconectPlaylist();
        Data.Player().SetControl(Before);
        DB.Clear();
    }
    TDBFieldID AddSong(const QString& path, const QString& artist, const QString& title)
    {
        const TDBFieldID id = DB.NewItem();
        DB.RelocateItem(id, path);
        DB.SetArtist(id, artist);
        DB.SetTitle(id, title);
        return id;
    }
    static TKXPlayerPanes& Panes(TKorvexMain& window)
    {
        return *window.findChild<TKXPlayerPanes*>(QStringLiteral("PlayerPanes"));
    }
};
