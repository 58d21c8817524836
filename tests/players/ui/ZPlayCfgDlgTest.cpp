/*
 * Checks how the playback settings dialog and the player agree on the output device. Both tests
 * build a player over a silent output and a fixed list of three devices, so no sound hardware is
 * touched. They start it and select output 1 before making the dialog, which then has to show that
 * choice. The first test goes through the three buttons; the second takes a picture of the window.
 */
#include "players/ui/ZPlayCfgDlg.h"

#include "players/audio/KXBuiltInPlayer.h"
#include "players/audio/KXNullAudioOutput.h"

#include "Screenshot.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QStringList Devices = {QStringLiteral("Встроенное аудио, аналоговый стерео выход"),
                             QStringLiteral("HDMI — монитор Samsung"),
                             QStringLiteral("USB-наушники Sennheiser")};

KXBuiltInPlayer MakePlayer()
{
    return KXBuiltInPlayer(
        [] {
            return std::make_unique<KXAudioPlayer>(
                [](int32_t) { return std::make_unique<KXNullAudioOutput>(); }, [] { return Devices; });
        },
        [](TKXDataBase*, TDBFieldID) { return QString(); }, {}, {});
}

} // namespace

TEST(TZPlayCfgDlg, ListsTheDevicesAndAppliesTheChoice)
{
    KXBuiltInPlayer player = MakePlayer();
    player.Start();
    player.SetCurrentWaveOutput(1);
    TZPlayCfgDlg dialog(player);
    dialog.show();
    // Row 0 is the default device, so a row is the output number plus one: output 1 shows as row
    // 2, row 3 gives output 2, and row 0 gives -1.
    ASSERT_EQ(dialog.ComboBox1->count(), 4);
    EXPECT_EQ(dialog.ComboBox1->itemText(0), QStringLiteral("Устройство по умолчаию"));
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 2);

    dialog.ComboBox1->setCurrentIndex(3);
    dialog.Button3->click(); // "Применить" keeps the window open
    EXPECT_EQ(player.CurrentWaveOutput(), 2);
    EXPECT_TRUE(dialog.isVisible());

    dialog.ComboBox1->setCurrentIndex(0);
    dialog.Button1->click(); // "Отмена" changes nothing
    EXPECT_EQ(player.CurrentWaveOutput(), 2);

    dialog.show();
    dialog.ComboBox1->setCurrentIndex(0);
    dialog.Button2->click();
    EXPECT_EQ(player.CurrentWaveOutput(), -1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(TZPlayCfgDlg, Screenshot)
{
    KXBuiltInPlayer player = MakePlayer();
    player.Start();
    player.SetCurrentWaveOutput(1);
    TZPlayCfgDlg dialog(player);
    SaveScreenshot(dialog, QStringLiteral("ZPlayCfgDlg"));
}
