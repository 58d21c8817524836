/*
 * Checks how settings are loaded, saved and imported at a first run, and what the program decides
 * at its start: which catalogue to open, how the catalogue's questions are put to the user and
 * which player command a media key gives. The settings tests share a fixture whose registry hive
 * is a file in a temporary folder, so each starts with an empty one. The start decisions are
 * called directly, with a lambda for the disk and scripted answers for the user. For the media
 * keys, two small classes stand in for the desktop and the driver and record what reaches them.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "mainwindow/KXFirstRunDefaults.h"
#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXStartDecisions.h"
#include "views/colors/KXColors.h"

#include "ScriptedQuestions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The key that KorvexRootKey() names, with the hive's name in front: direct calls on the hive take
// the full path, while TRegIniFile is given the key without it.
const QString Root = QStringLiteral("HKEY_CURRENT_USER\\Software\\BROX\\Korvex");

class KXMainSettingsTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    // Must stay below Dir: members are initialised in the order of declaration, and the hive's
    // path is made from the folder.
    TRegistryHive Hive{Dir.filePath(QStringLiteral("registry.reg"))};
};

TEST_F(KXMainSettingsTest, AnEmptyKeyGivesTheCodeDefaultsAndTheDockStateGiven)
{
    TRegIniFile ini(KorvexRootKey(), Hive);
    TKXMainSettings settings;
    // This has to be set before Load, which keeps the given state when the key holds no value for
    // it.
    settings.LeftMultiDock = false; // the dock's current visibility
    settings.Load(ini);
    // The code's own default is 2 while the first-run import stores 1, so this number tells which
    // of the two a loaded value came from; the theme's name does the same.
    EXPECT_EQ(settings.DefShrinkMode, 2);
    EXPECT_EQ(settings.AdTxtFmt, QStringLiteral("Композиций - %7\r\n(%3, %2)"));
    EXPECT_EQ(settings.ArtistIgnorPrefics, QStringLiteral("the\r\ndj"));
    EXPECT_EQ(settings.CurTheme, QStringLiteral("Default"));
    EXPECT_EQ(settings.AutoUpdateInterval, 360);
    EXPECT_TRUE(settings.DBAutoSave);
    EXPECT_TRUE(settings.AutoCheckUpdates);
    EXPECT_FALSE(settings.LeftMultiDock);
}

TEST_F(KXMainSettingsTest, ValuesRoundTripAsTextAndOnlyWrittenOnesAreStored)
{
    TRegIniFile ini(KorvexRootKey(), Hive);
    TKXMainSettings written;
    written.DBFileName = QStringLiteral("C:\\Музыка\\каталог.dkb");
    written.DBAutoSaveAllTime = true;
    written.RecentFiles = {QStringLiteral("C:\\a.dkb"), QStringLiteral("C:\\Новая\\b.dkb")};
    written.FindEditWidth = 200;
    // Save leaves this one out, so the false given here comes back as the default, true.
    written.RefreshFileTypeOnStartup = false;
    // Without an active page the index is not stored: the 7 below is dropped and reads back as 0.
    written.HasActivePage = false;
    written.PageIndex = 7;
    written.Save(ini);

    // Flags and numbers are both stored as text, true as "1" and 200 as "200".
    EXPECT_EQ(Hive.Value(Root, QStringLiteral("DBAutoSaveAllTime"))->Text(), QStringLiteral("1"));
    EXPECT_EQ(Hive.Value(Root, QStringLiteral("FindEditWidth"))->Text(), QStringLiteral("200"));
    // An empty result means that no such value exists, which is stricter than finding an empty
    // text.
    EXPECT_FALSE(Hive.Value(Root, QStringLiteral("RefreshFileTypeOnStartup")));
    EXPECT_FALSE(Hive.Value(Root, QStringLiteral("PageIndex")));

    TKXMainSettings read;
    read.Load(ini);
    EXPECT_EQ(read.DBFileName, written.DBFileName);
    EXPECT_TRUE(read.DBAutoSaveAllTime);
    EXPECT_EQ(read.RecentFiles, written.RecentFiles);
    EXPECT_EQ(read.FindEditWidth, 200);
    EXPECT_TRUE(read.RefreshFileTypeOnStartup);
    EXPECT_EQ(read.PageIndex, 0);
}

TEST_F(KXMainSettingsTest, TheFirstRunImportGivesTheDefaultsAndHappensOnce)
{
    EXPECT_EQ(ImportDefaultSettings(Hive), TFirstRunImport::fiImported);
    TKXMainSettings settings;
    settings.Load(TRegIniFile(KorvexRootKey(), Hive));
    EXPECT_EQ(settings.DefShrinkMode, 1);
    EXPECT_EQ(settings.PageIndex, 12);
    EXPECT_EQ(settings.CurTheme, QStringLiteral("Athen"));
    EXPECT_EQ(settings.FindEditWidth, 172);
    EXPECT_FALSE(settings.RightMultiDock);
    EXPECT_EQ(settings.AdTxtFmt, QStringLiteral("Композиций - %7\r\n(%3, %2)"));
    EXPECT_EQ(Hive.Value(Root, QStringLiteral("MainBK"))->Text(), QStringLiteral("default"));
    EXPECT_EQ(Hive.Value(Root + QStringLiteral("\\plexor\\act"), QStringLiteral("AutoGoNext"))->Data,
              QByteArray(4, char(0xFF)));

    TRegistry registry(Hive);
    TKXColorsProfileList profiles;
    profiles.LoadFromReg(registry, QStringLiteral("\\Software\\BROX\\Korvex\\ColorProfiles"));
    ASSERT_EQ(profiles.Count(), 3);
    EXPECT_EQ(profiles.GetItem(1)->ProfileName, QStringLiteral("Темный"));
    EXPECT_EQ(profiles.GetItem(1)->ColorsArray[clKXFocusedSelectionColor], RGBColor(0x95, 0x4A, 0x00));
    EXPECT_EQ(profiles.GetItem(2)->ColorsArray[clKXPlayningColor], SysColorRef(scWindow));
    EXPECT_EQ(CurrentProfileColors()[clKXBackground], RGBColor(0xFF, 0xFF, 0xFF));
    // The current colours are held outside the fixture, so the imported profile must not stay in
    // force for later tests.
    ColorsProfileList().ApplyProfile(-1);

    // A changed theme stands for a user's own choice. A second import would put "Athen" back, so
    // finding this name afterwards proves that nothing was overwritten.
    Hive.SetValue(Root, TRegValue::String(QStringLiteral("CurTheme"), QStringLiteral("Свой")));
    EXPECT_EQ(ImportDefaultSettings(Hive), TFirstRunImport::fiNotNeeded);
    EXPECT_EQ(Hive.Value(Root, QStringLiteral("CurTheme"))->Text(), QStringLiteral("Свой"));
}

TEST_F(KXMainSettingsTest, AFailedImportIsTriedAgainAtTheNextStart)
{
    // The header is right but the key's line has no closing bracket, so the text cannot be read as
    // a registry file.
    EXPECT_EQ(ImportDefaultSettings(Hive, QByteArray("Windows Registry Editor Version 5.00\r\n[broken")),
              TFirstRunImport::fiFailed);
    // What the start writes after the import must not hide that it failed.
    Hive.SetValue(Root, TRegValue::String(QStringLiteral("exename"), QStringLiteral("Z:\\korvex")));
    // The key now exists and holds a value, yet the import still runs: its decision cannot rest on
    // the key's mere presence.
    EXPECT_EQ(ImportDefaultSettings(Hive), TFirstRunImport::fiImported);
    EXPECT_EQ(Hive.Value(Root, QStringLiteral("CurTheme"))->Text(), QStringLiteral("Athen"));
    EXPECT_EQ(ImportDefaultSettings(Hive), TFirstRunImport::fiNotNeeded);
}

TEST(KXStartDecisionsTest, TheCatalogueFileIsChosenAsTheStartRules)
{
    const QStringList existing = {QStringLiteral("C:\\db.dkb"), QStringLiteral("C:\\cmd.dkb"),
                                  QStringLiteral("C:\\force.dkb"), QStringLiteral("C:\\pages.kxt")};
    // The choice asks this function whether a file exists, so the paths need not be on the disk.
    const auto exists = [&](const QString& path) { return existing.contains(path); };
    struct TCase
    {
        const char* Name;
        QString DBFileName, CommandLine, Force;
        bool ForceOn;
        QString Chosen;
        // How many messages the case must show; as many answers are queued for it.
        int Warnings;
    };
    // A forced file comes first, but only when forcing is on and the file exists; then the path
    // from the command line; then the stored file; and with none of them an empty name. So
    // force.dkb beats cmd.dkb, and cmd.dkb beats db.dkb. A path from the command line that is
    // missing or is a tree file costs one warning and falls back to db.dkb, while a missing stored
    // or forced file is passed over silently.
    const TCase cases[] = {
        {"stored file", QStringLiteral("C:\\db.dkb"), {}, {}, false, QStringLiteral("C:\\db.dkb"), 0},
        {"stored file gone", QStringLiteral("C:\\gone.dkb"), {}, {}, false, {}, 0},
        {"command line wins", QStringLiteral("C:\\db.dkb"), QStringLiteral("C:\\cmd.dkb"), {}, false,
         QStringLiteral("C:\\cmd.dkb"), 0},
        {"tree file warns", QStringLiteral("C:\\db.dkb"), QStringLiteral("C:\\pages.kxt"), {}, false,
         QStringLiteral("C:\\db.dkb"), 1},
        {"missing path warns", QStringLiteral("C:\\db.dkb"), QStringLiteral("C:\\нет.dkb"), {}, false,
         QStringLiteral("C:\\db.dkb"), 1},
        {"forced file wins", QStringLiteral("C:\\db.dkb"), QStringLiteral("C:\\cmd.dkb"),
         QStringLiteral("C:\\force.dkb"), true, QStringLiteral("C:\\force.dkb"), 0},
        {"forced file missing", QStringLiteral("C:\\db.dkb"), {}, QStringLiteral("C:\\gone.dkb"), true,
         QStringLiteral("C:\\db.dkb"), 0},
        {"forcing off", QStringLiteral("C:\\db.dkb"), {}, QStringLiteral("C:\\force.dkb"), false,
         QStringLiteral("C:\\db.dkb"), 0},
    };
    for (const TCase& c : cases) {
        TScriptedQuestions questions;
        for (int i = 0; i < c.Warnings; ++i)
            questions.Answer(mrOk);
        TKXMainSettings settings;
        settings.DBFileName = c.DBFileName;
        settings.ForceOpenFileName = c.Force;
        settings.ForceOpenFile = c.ForceOn;
        EXPECT_EQ(ChooseCatalogueFile(settings, c.CommandLine, exists), c.Chosen) << c.Name;
        EXPECT_EQ(questions.Asked.size(), c.Warnings) << c.Name;
        // Both sides are compared as QString, since == on two char pointers would compare
        // addresses and not the text.
        if (QString(c.Name) == QStringLiteral("missing path warns")) {
            EXPECT_EQ(questions.Asked.value(0), QStringLiteral("Файл C:\\нет.dkb не найден.")) << c.Name;
        }
    }
}

TEST(KXStartDecisionsTest, TheCataloguesQuestionsAreAnsweredThroughTheQuestionService)
{
    TScriptedQuestions questions;
    // The answers are used up in this order: two for the disc's name, two for inserting a disc,
    // two for duplicates. The optional keeps a cancelled input apart from an empty text.
    questions.Answer(std::optional<QString>(QStringLiteral("  Диск с Шопеном ")));
    questions.Answer(std::optional<QString>());
    questions.Answer(mrNoToAll);
    questions.Answer(mrCancel);
    questions.Answer(mrNo);
    questions.Answer(mrCancel);

    TKXMultiQueryParam param;
    TDiskNameQueryData name{QStringLiteral("Без имени")};
    HandleDataQuery(nullptr, kxqNameNewDisc, param, &name);
    EXPECT_EQ(name.DiskName, QStringLiteral("Диск с Шопеном"));
    // Cancelling skips the current disc and leaves the name from the call before untouched;
    // otherwise the spaces around a typed name are trimmed.
    HandleDataQuery(nullptr, kxqNameNewDisc, param, &name);
    EXPECT_TRUE(param.SkipCurrent);
    EXPECT_EQ(name.DiskName, QStringLiteral("Диск с Шопеном"));

    TDiskQueryData disc{QStringLiteral("[Шопен]"), 0x1234ABCD};
    TKXMultiQueryParam skipAll, abort;
    // "No to all" skips the remaining discs without aborting, while the cancel in the next call
    // aborts the action.
    HandleDataQuery(nullptr, kxqInsertDisc, skipAll, &disc);
    HandleDataQuery(nullptr, kxqInsertDisc, abort, &disc);
    EXPECT_TRUE(skipAll.SkipAll);
    EXPECT_FALSE(skipAll.AbortAction);
    EXPECT_TRUE(abort.AbortAction);
    // Index 2 is the first disc question, after the two for names. The serial number appears in it
    // as hexadecimal digits, so 0x1234ABCD reads as 1234ABCD.
    EXPECT_TRUE(questions.Asked.value(2).contains(QStringLiteral("1234ABCD")));

    TKXMultiQueryParam onlyNew, cancelled;
    HandleDataQuery(nullptr, kxqPlayListDuplicates, onlyNew, nullptr);
    HandleDataQuery(nullptr, kxqPlayListDuplicates, cancelled, nullptr);
    // The answer comes back as a number in the pointer field Data, and only its lowest byte is
    // compared.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(onlyNew.Data) & 0xFF, uintptr_t(pldupIgnore));
    EXPECT_FALSE(onlyNew.AbortAction);
    EXPECT_TRUE(cancelled.AbortAction);
}

// Hands out 100 plus the key as the id, which makes the four keys 100 to 103, or -1 when it offers
// none, and notes each id given back.
class TFakeHotKeys : public IKXGlobalHotKeys
{
public:
    QStringList Atoms;
    std::vector<int> Released;
    bool Offered = true;
    int RegisterHotKey(const QString& atomName, TKXMediaKey key) override
    {
        Atoms << atomName;
        return Offered ? 100 + key : -1;
    }
    void UnregisterHotKey(int id) override { Released.push_back(id); }
};

class TRecordingPlayer : public TCustomPlayer
{
public:
    std::vector<TPlayerAction> Actions;
    intptr_t ExecAction(TPlayerAction action, intptr_t data) override
    {
        Actions.push_back(action);
        // The action is noted first and then passed on, so the base class still does its own work.
        return TCustomPlayer::ExecAction(action, data);
    }
};

TEST(KXMediaHotKeysTest, EachKeyTellsTheDriverItsCommandAndIsReleased)
{
    TFakeHotKeys desktop;
    TKXMediaHotKeys keys;
    keys.Register(&desktop);
    EXPECT_EQ(desktop.Atoms, QStringList({QStringLiteral("Korvex_VK_MEDIA_NEXT_TRACK"),
                                          QStringLiteral("Korvex_VK_MEDIA_PREV_TRACK"),
                                          QStringLiteral("Korvex_VK_MEDIA_STOP"),
                                          QStringLiteral("Korvex_VK_MEDIA_PLAY_PAUSE")}));
    TRecordingPlayer driver;
    EXPECT_TRUE(keys.HandleHotKey(keys.idNextTrack, &driver));
    EXPECT_TRUE(keys.HandleHotKey(keys.idPrevTrack, &driver));
    EXPECT_TRUE(keys.HandleHotKey(keys.idStop, &driver));
    // 7 is no id that was handed out, so the key is left unhandled.
    EXPECT_FALSE(keys.HandleHotKey(7, &driver));
    // Guards the indexing below. Further actions are allowed, and only the first three are
    // checked.
    ASSERT_GE(driver.Actions.size(), 3u);
    EXPECT_EQ(driver.Actions[0], paGoNext);
    EXPECT_EQ(driver.Actions[1], paGoPrev);
    EXPECT_EQ(driver.Actions[2], paStop);
    keys.Unregister();
    EXPECT_EQ(desktop.Released, std::vector<int>({100, 101, 102, 103}));

    // Where the desktop offers no keys, nothing matches, not even a stray -1.
    desktop.Offered = false;
    keys.Register(&desktop);
    EXPECT_FALSE(keys.HandleHotKey(-1, &driver));
    keys.Unregister();
    // Still the four from before: a key that was never registered holds -1, and that must not be
    // given back to the desktop.
    EXPECT_EQ(desktop.Released.size(), 4u);
}

} // namespace
