/*
 * Checks how colour profiles are stored in the registry, loaded and applied, how two colours
 * blend, and how registered clients hear of a change. SaveNamed writes profiles through a list of
 * its own, then the fixture's List loads them from the same key, so what a test sees has passed
 * through the registry. The applied colours and the client list are reached through free functions
 * and outlive a test, which is why TearDown resets the profile and the client test compares
 * counts.
 */
#include "views/colors/KXColors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Key = QStringLiteral("\\Software\\BROX\\Korvex\\ColorProfiles");

// Counts colour-change events and consumes them; other events take the normal QObject path.
class TCountingClient : public QObject
{
public:
    int Received = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != ColorsChangedEventType())
            return QObject::event(e);
        ++Received;
        return true;
    }
};

class KXColorsTest : public ::testing::Test
{
protected:
    // Declaration order matters: Hive takes its file path from Dir and Registry works on Hive, so
    // they are built in this order and destroyed in reverse, the folder last.
    QTemporaryDir Dir;
    TRegistryHive Hive{Dir.filePath(QStringLiteral("registry.reg"))};
    TRegistry Registry{Hive};
    TKXColorsProfileList List;

    void TearDown() override { ColorsProfileList().ApplyProfile(-1); }

    // The red byte of each background is the length of the profile's name, so a test can tell from
    // the applied colour which profile was chosen. The current index is written separately after
    // the save, which lets a test store a number that no profile has.
    void SaveNamed(const QStringList& names, int current)
    {
        TKXColorsProfileList source;
        for (const QString& name : names) {
            PKXColorProfile profile = source.GetItem(source.Add());
            profile->ProfileName = name;
            profile->ColorsArray[clKXBackground] = RGBColor(uint8_t(name.size()), 2, 3);
        }
        source.SaveToReg(Registry, Key);
        Registry.OpenKey(Key, true);
        Registry.WriteInteger(QStringLiteral("CurentProfile"), current);
        Registry.CloseKey();
    }
    QStringList LoadedNames()
    {
        QStringList names;
        for (int i = 0; i < List.Count(); ++i)
            names << List.GetItem(i)->ProfileName;
        return names;
    }
};

TEST_F(KXColorsTest, WithoutStoredProfilesTheSystemColoursApply)
{
    // Spoils the applied colours first, so the comparison below proves that the load put the
    // system colours back.
    CurrentProfileColors()[clKXBackground] = RGBColor(1, 2, 3);
    List.LoadFromReg(Registry, Key);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.CurentProfileIdx(), -1);
    EXPECT_EQ(CurrentProfileColors(), SystemProfileColors());
    EXPECT_EQ(CurrentBlendFactors().Group, 128);
}

TEST_F(KXColorsTest, ProfilesRoundTripAndTheCurrentOneApplies)
{
    TKXColorsProfileList source;
    PKXColorProfile dark = source.GetItem(source.Add());
    dark->ProfileName = QStringLiteral("Темный");
    dark->ColorsArray[clKXFont] = RGBColor(0xF2, 0xF2, 0xF2);
    dark->KXGroupBlendFactor = 40;
    source.SaveToReg(Registry, Key);
    // A profile lives in a sub-key named by its index, with its colours as one binary value.
    EXPECT_EQ(Registry.OpenKeyReadOnly(Key + QStringLiteral("\\0")), true);
    EXPECT_EQ(Registry.GetDataSize(QStringLiteral("ColorsArray")), 60);
    Registry.CloseKey();
    Registry.OpenKey(Key, true);
    Registry.WriteInteger(QStringLiteral("CurentProfile"), 0);
    Registry.CloseKey();

    // Registered only around the load, so it counts that load's notices alone. The count is read
    // without running an event loop, so the notice must be delivered directly.
    TCountingClient client;
    AddColorsClient(&client);
    List.LoadFromReg(Registry, Key);
    RemoveColorsClient(&client);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetItem(0)->ProfileName, QStringLiteral("Темный"));
    EXPECT_EQ(CurrentProfileColors()[clKXFont], RGBColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(CurrentBlendFactors().Group, 40);
    EXPECT_EQ(client.Received, 1);
}

TEST_F(KXColorsTest, AnIndexOutsideTheListAppliesTheDefaultAndIsKept)
{
    // Index 5 with three profiles: the number is kept as stored, while the system profile supplies
    // both the colours and the item at 5.
    SaveNamed({QStringLiteral("Светлый"), QStringLiteral("Темный"), QStringLiteral("Светлый 2")}, 5);
    List.LoadFromReg(Registry, Key);
    EXPECT_EQ(List.Count(), 3);
    EXPECT_EQ(List.CurentProfileIdx(), 5);
    EXPECT_EQ(CurrentProfileColors(), SystemProfileColors());
    EXPECT_EQ(List.GetItem(5)->ProfileName, QStringLiteral("Системные цвета"));
}

TEST_F(KXColorsTest, ElevenProfilesComeBackInTheirOwnOrder)
{
    QStringList names;
    // Eleven is the smallest count where text order and number order of the sub-keys differ: "10"
    // sorts before "2". The last name has 10 characters and the others 9, so the background also
    // shows that profile 10 was applied.
    for (int i = 0; i < 11; ++i)
        names << QStringLiteral("Профиль %1").arg(i);
    SaveNamed(names, 10);
    List.LoadFromReg(Registry, Key);
    EXPECT_EQ(LoadedNames(), names);
    EXPECT_EQ(CurrentProfileColors()[clKXBackground], RGBColor(uint8_t(names[10].size()), 2, 3));
}

TEST_F(KXColorsTest, SavingAfterADeletionRenumbersTheSubKeys)
{
    SaveNamed({QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")}, 0);
    List.LoadFromReg(Registry, Key);
    // Three sub-keys were stored. After the deletion the save must write "0" and "1" and also
    // remove the old "2", or the next load would find a third profile.
    List.Delete(1);
    List.SaveToReg(Registry, Key);
    ASSERT_TRUE(Registry.OpenKeyReadOnly(Key));
    EXPECT_EQ(Registry.GetKeyNames(), QStringList({QStringLiteral("0"), QStringLiteral("1")}));
    Registry.CloseKey();
    List.LoadFromReg(Registry, Key);
    EXPECT_EQ(LoadedNames(), QStringList({QStringLiteral("А"), QStringLiteral("В")}));
}

TEST_F(KXColorsTest, AProfileWithAMissingOrShortValueIsDropped)
{
    SaveNamed({QStringLiteral("Цел"), QStringLiteral("Без имени"), QStringLiteral("Короткий")}, 0);
    // Profile 1 loses its name and profile 2 gets 12 bytes of colours instead of 60; only profile
    // 0 stays whole.
    Registry.OpenKey(Key + QStringLiteral("\\1"), false);
    Registry.DeleteValue(QStringLiteral("ProfileName"));
    Registry.OpenKey(Key + QStringLiteral("\\2"), false);
    Registry.WriteBinaryData(QStringLiteral("ColorsArray"), QByteArray(12, '\0'));
    Registry.CloseKey();
    List.LoadFromReg(Registry, Key);
    EXPECT_EQ(LoadedNames(), QStringList({QStringLiteral("Цел")}));
}

TEST(KXColorsBlend, BlendsEachByteByTheFactor)
{
    const TColor white = RGBColor(255, 255, 255), black = 0;
    // The results fit (first * factor + second * (255 - factor)) / 256, rounded down: 255 * 128 /
    // 256 gives 127, and even factor 255 gives 254. In the last case 100 * 127 / 256 gives 49, and
    // the top byte set on the first colour is gone from the result.
    EXPECT_EQ(BlendColors(white, black, 128), RGBColor(127, 127, 127));
    EXPECT_EQ(BlendColors(white, black, 255), RGBColor(254, 254, 254));
    EXPECT_EQ(BlendColors(white, black, 0), black);
    EXPECT_EQ(BlendColors(RGBColor(200, 0, 0) | 0xFF000000u, RGBColor(0, 100, 0), 128), RGBColor(100, 49, 0));
}

TEST(KXColorsClients, RegisterOnceAndFollowDestroyedControls)
{
    const int before = ColorsClientCount();
    TCountingClient kept;
    {
        TCountingClient gone;
        AddColorsClient(&kept);
        AddColorsClient(&kept);
        AddColorsClient(&gone);
    }
    TCountingClient stranger;
    RemoveColorsClient(&stranger);
    // One more than before: the second registration of kept adds nothing, gone left the list when
    // it was destroyed, and removing a client that was never added changes nothing.
    EXPECT_EQ(ColorsClientCount(), before + 1);
    BroadcastColorsChanged();
    EXPECT_EQ(kept.Received, 1);
    RemoveColorsClient(&kept);
    EXPECT_EQ(ColorsClientCount(), before);
}

} // namespace
