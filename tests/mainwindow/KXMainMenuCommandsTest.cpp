/*
 * Runs the main menu's commands over a small document, without a window, and checks what they
 * start, store and ask. The fixture puts a recorder in place of the add run, so a test reads the
 * requests that would have been started. Questions are scripted: a test queues the answers first,
 * then calls the command, then looks at what was asked. Settings go through the default registry
 * hive, which outlives a test, so SetUp deletes the two stored values whose absence some tests
 * rely on.
 */
#include "mainwindow/KXMainMenuCommands.h"

#include "../views/list/ListTestSupport.h"

#include "FakeDesktop.h"
#include "ScriptedQuestions.h"

#include "catalogue/KXDataBase.h"
#include "mainwindow/KXMainSettings.h"
#include "platform/DriveTable.h"
#include "platform/RegIniFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One recorded call of StartAdd. The recorder fills it with a braced list, so the fields must stay
// in the order of the callback's parameters.
struct TAddRequest
{
    QStringList Paths;
    QString FilterName;
    TKXAddFilesOptions Options = 0;
    bool Interactive = false;
};

// The commands over a small document; add runs are recorded instead of started.
class MainMenuCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = NewListDocument(dir);
        commands = std::make_unique<TKXMainMenuCommands>(*document);
        commands->StartAdd = [this](const QStringList& paths, const QString& filterName,
                                    TKXAddFilesOptions options, bool interactive) {
            adds.push_back({paths, filterName, options, interactive});
        };
        // Settings an earlier test left: the defaults apply.
        TRegistryHive::Default().DeleteValue(QStringLiteral("HKEY_CURRENT_USER\\") + KorvexRootKey(),
                                             QStringLiteral("ForumURL"));
        TRegistryHive::Default().DeleteValue(QStringLiteral("HKEY_CURRENT_USER\\") + KorvexRootKey() +
                                                 QStringLiteral("\\TAddFileCfg"),
                                             QStringLiteral("FilterName"));
    }
    TKXDataBase& db() { return document->DataBase(); }

    // Members are destroyed in reverse order: the commands go before the document they were built
    // on, and the folder goes last.
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    std::unique_ptr<TKXMainMenuCommands> commands;
    std::vector<TAddRequest> adds;
};

TEST_F(MainMenuCommandsTest, SingleFilesAreAddedWithPlayListsAfterTheUserChoseThem)
{
    TScriptedQuestions questions;
    // An empty list of files stands for a cancelled file dialog.
    questions.Answer(QStringList());
    commands->AddSeparateFiles();
    EXPECT_TRUE(adds.empty()); // cancelled

    const QString first = dir.filePath(QStringLiteral("Кино - Кукушка.mp3"));
    const QString second = dir.filePath(QStringLiteral("Сборник.m3u"));
    questions.Answer(QStringList{first, second});
    commands->AddSeparateFiles();
    ASSERT_EQ(adds.size(), 1u);
    // The dialog hands over native paths, but the add run must receive them in Windows form and in
    // the order chosen.
    EXPECT_EQ(adds[0].Paths, QStringList({TDriveTable::Current().ToWindowsPath(first),
                                          TDriveTable::Current().ToWindowsPath(second)}));
    EXPECT_TRUE(adds[0].FilterName.isEmpty());
    EXPECT_EQ(adds[0].Options, kxaForcePlayLists);
    EXPECT_TRUE(adds[0].Interactive);
    // The cancelled call asked too, hence the same caption twice.
    EXPECT_EQ(questions.Asked, QStringList(2, QStringLiteral("Добавить отдельные файлы в базу данных")));
}

TEST_F(MainMenuCommandsTest, CheckingFavouritesWithoutAnyStartsNoRun)
{
    TScriptedQuestions questions;
    questions.Answer(mrOk);
    commands->CheckFavourites(true);
    EXPECT_EQ(questions.Asked, QStringList({"Список избранных каталогов пуст."}));
    commands->CheckFavourites(false); // the scheduled scan asks nobody
    int dialogs = 0;
    // This handler is set only now, so the two calls above ran without it; the interactive check
    // below must call it exactly once.
    commands->OpenFavouritesDialog = [&dialogs] { ++dialogs; };
    commands->CheckFavourites(true);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(adds.empty());
}

TEST_F(MainMenuCommandsTest, CheckingFavouritesAddsTheirFoldersWithTheAddDialogsFilter)
{
    int scans = 0;
    commands->OnFavouritesScanned = [&scans] { ++scans; };
    document->SetFavFolders({QStringLiteral("C:\\Музыка"), QStringLiteral("D:\\Концерты")});
    // No filter name is stored yet, as SetUp deleted it, so this run falls back to "<нет>".
    commands->CheckFavourites(true);
    TRegIniFile(KorvexRootKey()).WriteString(QStringLiteral("TAddFileCfg"), QStringLiteral("FilterName"),
                                             QStringLiteral("Только MP3"));
    // The filter is read from the settings at each run: the name written between the two calls
    // reaches the second request and leaves the first as it was.
    commands->CheckFavourites(false);
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(adds[0].Paths, document->FavFolders());
    EXPECT_EQ(adds[0].FilterName, QStringLiteral("<нет>"));
    EXPECT_TRUE(adds[0].Interactive);
    EXPECT_EQ(adds[1].FilterName, QStringLiteral("Только MP3"));
    EXPECT_FALSE(adds[1].Interactive);
    EXPECT_EQ(adds[1].Options, 0);
    // The callback fires for both runs, the one without a user included.
    EXPECT_EQ(scans, 2);
}

TEST_F(MainMenuCommandsTest, TheShowSwitchesInvertTheCataloguesFlags)
{
    // The toggles invert whatever they find, so the checks below hold only if the flag starts
    // switched on.
    ASSERT_TRUE(commands->ShowHidden());
    commands->ToggleShowHidden();
    EXPECT_FALSE(db().ShowHiden());
    commands->ToggleShowCensured();
    EXPECT_FALSE(db().ShowCensured());
    commands->ToggleShowCensured();
    EXPECT_TRUE(commands->ShowCensured());
    // Set on the catalogue directly, behind the commands' back, to show that RelativePaths reports
    // the catalogue's own flag.
    db().RelativeFileNames = true;
    EXPECT_TRUE(commands->RelativePaths());
}

TEST_F(MainMenuCommandsTest, TheBackgroundIsChosenStoredAndReset)
{
    QStringList applied;
    commands->ApplyBackground = [&applied](const QString& fileName) { applied << fileName; };
    TScriptedQuestions questions;
    const QString picture = dir.filePath(QStringLiteral("фон.jpg"));
    questions.Answer(QStringList{picture});
    commands->ChooseBackground();
    const QString stored = TDriveTable::Current().ToWindowsPath(picture);
    TRegIniFile ini(KorvexRootKey());
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("MainBK"), QString()), stored);
    commands->ResetBackground();
    // The "?" default tells an emptied value from a missing one: had the reset deleted the value,
    // "?" would come back here instead of an empty string.
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("MainBK"), QStringLiteral("?")), QString());
    EXPECT_EQ(applied, QStringList({stored, QString()}));
}

TEST_F(MainMenuCommandsTest, TheForumOpensOnlyAWebAddress)
{
    TRecordingLauncher launcher;
    // No address is stored at this point, so the command uses a built-in one, which the launcher
    // records as starting with https.
    EXPECT_TRUE(commands->OpenForum());
    TRegIniFile ini(KorvexRootKey());
    ini.WriteString(QString(), QStringLiteral("ForumURL"), QStringLiteral("https://форум.example/korvex"));
    EXPECT_TRUE(commands->OpenForum());
    // A local file, a bare path without a scheme and a script address: each must be refused
    // although it was read from the settings.
    for (const char* unsafe : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)"}) {
        ini.WriteString(QString(), QStringLiteral("ForumURL"), QString::fromLatin1(unsafe));
        EXPECT_FALSE(commands->OpenForum()) << unsafe;
    }
    // Five calls were made and two reached the launcher, so a refused address is turned away
    // before anything is opened.
    ASSERT_EQ(launcher.Calls.size(), 2);
    EXPECT_TRUE(launcher.Calls[0].startsWith(QStringLiteral("open https://")));
    EXPECT_TRUE(launcher.Calls[1].startsWith(QStringLiteral("open https://")));
}

TEST_F(MainMenuCommandsTest, TheTableTestWritesThePathsSortedAndInCatalogueOrder)
{
    AddSongs(db(), {{"Кино", "Кукушка"}, {"ДДТ", "Осень"}, {"Ария", "ангел"}});
    QStringList inOrder;
    for (int i = 0; i < db().Count(); ++i)
        inOrder << db().FilePath(db().Items(i));
    QStringList sorted = inOrder;
    // QString's own comparison goes by code units, not by a locale's rules: capital "А" (U+0410)
    // comes before small "а" (U+0430). The written file is expected in this same order.
    std::sort(sorted.begin(), sorted.end());
    ASSERT_TRUE(commands->WriteTableTest(dir.path()));
    const auto lines = [this](const char* name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece that a line break at the very end of the file would
        // leave.
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    EXPECT_EQ(lines("1.dblist"), sorted);
    EXPECT_EQ(lines("2.dblist"), inOrder);

    TScriptedQuestions questions;
    // Writing into a folder that does not exist shows one error message, which needs an answer
    // queued beforehand.
    questions.Answer(mrOk);
    EXPECT_FALSE(commands->WriteTableTest(dir.filePath(QStringLiteral("нет такой папки"))));
    EXPECT_EQ(questions.Messages.at(0).Type, mtError);
}

TEST(MainMenuCommandsTreePagesTest, EveryPageNameEndsWithALineBreakAndOnlyAimpGetsThem)
{
    EXPECT_EQ(TKXMainMenuCommands::TreePagesText({"Исполнители", "Жанры"}), QStringLiteral("Исполнители\r\nЖанры\r\n"));
    EXPECT_EQ(TKXMainMenuCommands::TreePagesText({}), QString());
    EXPECT_FALSE(TKXMainMenuCommands::SendTreePagesToPlayer(nullptr, {"Исполнители"}));
}

} // namespace
