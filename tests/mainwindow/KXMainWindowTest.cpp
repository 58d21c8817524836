/*
 * Takes the main window through whole sessions: a first and a second start, the update check,
 * closing with unsaved songs and playing from a page's list. Each window is built over the one
 * shared main data, then FormCreate sets it up, then the test lets the fade finish where later
 * steps depend on it. Settings pass from one window to the next through the default registry hive,
 * and the songs stay in the shared catalogue when a window goes. That makes the order of steps
 * matter: what an earlier step left is deleted or cleared before a check that relies on its
 * absence.
 */
#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "mainwindow/KXFirstRunDefaults.h"
#include "mainwindow/KXMainData.h"
#include "platform/DriveTable.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXProgramStart.h"
#include "players/KXPlayer.h"
#include "platform/RegIniFile.h"
#include "views/colors/KXColors.h"
#include "views/list/KXList.h"

#include "../players/FakePlayer.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The shared data outlives every window of the test program, as it outlives the program's.
class TMainDataShutdown : public ::testing::Environment
{
public:
    void TearDown() override { TKXMainData::Instance().Shutdown(); }
};
// The initialiser registers the environment before the tests run. The test library then owns the
// object and calls its TearDown once, after the last test.
[[maybe_unused]] ::testing::Environment* const MainDataShutdown =
    ::testing::AddGlobalTestEnvironment(new TMainDataShutdown);

QStringList MenuTitles(const QMainWindow& window)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    return titles;
}

// Gives up after about 4 seconds (400 turns of 10 ms) without reporting it, so a test that needs
// the fade to have ended must check FadeFinished itself.
void WaitForFade(const TKorvexMain& window)
{
    for (int i = 0; i < 400 && !window.FadeFinished(); ++i)
        QTest::qWait(10);
}

TEST(KXMainWindowTest, AFirstStartImportsTheDefaultsAndASecondReadsWhatWasSaved)
{
    RegisterPlayerDrivers();
    TScriptedQuestions questions;
    questions.Answer(mrNo); // the player check, should a driver be unusable here
    TKXMainData& data = TKXMainData::Instance();
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\BROX");
    // With the whole branch gone the next window finds no settings, which is what makes this a
    // first start.
    TRegistryHive::Default().DeleteKey(root); // what an earlier start in this home left
    ASSERT_FALSE(TRegistryHive::Default().KeyExists(root));
    {
        // The inner block destroys the first window before its stored settings are read and the
        // second window is built.
        TKorvexMain window(data, {});
        window.FormCreate();
        ASSERT_EQ(window.BTabs()->count(), 1);
        EXPECT_EQ(window.BTabs()->tabText(0), QStringLiteral("Новая закладка"));
        EXPECT_NE(window.ListSlot(0), nullptr);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Korvex"));
        EXPECT_TRUE(window.DBFileName().isEmpty());
        EXPECT_EQ(window.Settings().CurTheme, QStringLiteral("Athen"));
        EXPECT_EQ(window.Settings().FindEditWidth, 172);
        EXPECT_EQ(ColorsProfileList().Count(), 3);
        EXPECT_EQ(CurrentProfileColors()[clKXBackground], RGBColor(0xFF, 0xFF, 0xFF));
        EXPECT_GT(data.KXDataSet().TreePagesList().Count(), 3); // the document's built-in defaults
        for (const QString& title : {QStringLiteral("База данных"), QStringLiteral("Поиск"), QStringLiteral("Вид"),
                                     QStringLiteral("Проигрыватель"), QStringLiteral("Списки"),
                                     QStringLiteral("Настройки"), QStringLiteral("Справка")})
            EXPECT_TRUE(MenuTitles(window).contains(title)) << title.toStdString();
        EXPECT_EQ(data.KXDataSet().DataBase().OnDataQuery != nullptr, true);
        WaitForFade(window);
        EXPECT_TRUE(window.FadeFinished());
        // 255 is full opacity, so the fade has run to its end and not merely stopped.
        EXPECT_EQ(window.AlphaBlendValue(), 255);
        SaveScreenshot(window, QStringLiteral("KorvexMain"));
    }
    TRegIniFile ini(KorvexRootKey());
    EXPECT_FALSE(ini.ReadString(QString(), QStringLiteral("exename"), QString()).isEmpty());
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("Palyer"), QString()), QStringLiteral("LibZPlay"));
    // The import would have stored "Athen", so reading this name in the second window proves that
    // the defaults were not imported again.
    ini.WriteString(QString(), QStringLiteral("CurTheme"), QStringLiteral("Мой"));
    ini.WriteString(QString(), QStringLiteral("DBAutoSave"), QStringLiteral("0"));

    TKorvexMain second(data, {});
    second.FormCreate();
    EXPECT_EQ(second.Settings().CurTheme, QStringLiteral("Мой"));
    EXPECT_FALSE(second.Settings().DBAutoSave);
    EXPECT_EQ(second.BTabs()->count(), 1);
}

TEST(KXMainWindowTest, TheSilentUpdateCheckFollowsTheSetting)
{
    RegisterPlayerDrivers();
    TScriptedQuestions questions;
    questions.Answer(mrNo);
    TKXMainData& data = TKXMainData::Instance();
    for (const bool enabled : {true, false}) {
        // Written before the window is built, so that the start finds it.
        TRegIniFile(KorvexRootKey()).WriteBool(QString(), QStringLiteral("AutoCheckUpdates"), enabled);
        int checks = 0;
        TKXStartOptions options;
        options.StartUpdateCheck = [&checks] { ++checks; };
        TKorvexMain window(data, options);
        window.FormCreate();
        WaitForFade(window);
        // Counted only after the fade, so that a check made late in the start is included; with
        // the setting off there must be none even then.
        EXPECT_EQ(checks, enabled ? 1 : 0);
    }
}

TEST(KXMainWindowTest, AnUnsavedCatalogueIsAskedAboutAtCloseAndOpensAgainAtTheNextStart)
{
    RegisterPlayerDrivers();
    TKXMainData& data = TKXMainData::Instance();
    ImportDefaultSettings(TRegistryHive::Default());
    // With automatic saving on, the close would not have to ask, and the question is what this
    // test is about.
    TRegIniFile(KorvexRootKey()).WriteBool(QString(), QStringLiteral("DBAutoSave"), false);
    QTemporaryDir dir;
    const QString file = TDriveTable::Current().ToWindowsPath(dir.filePath(QStringLiteral("Фонотека.dkb")));
    TScriptedQuestions questions;
    {
        TKorvexMain window(data, {});
        window.FormCreate();
        WaitForFade(window);
        TKXMultiQueryParam query;
        TKXDataBase& dataBase = data.KXDataSet().DataBase();
        dataBase.ChangeFieldValue(fkxTitle, dataBase.AddFile(QStringLiteral("C:\\Музыка\\Кино - Звезда.mp3"), query),
                                  QStringLiteral("Звезда по имени Солнце"));
        dataBase.Notify(kxnItemsAppended);
        EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Korvex")));

        // Cancelling the question keeps the window open, so the same window can be closed again
        // below.
        questions.Answer(mrCancel);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        // Two answers are needed: yes to saving, then the file, since this catalogue has no name
        // yet.
        questions.Answer(mrYes);
        questions.Answer(QStringList{file});
        EXPECT_TRUE(window.close());
        EXPECT_EQ(questions.Asked.value(0), QStringLiteral("База данных не сохранена. Сохранить?"));
    }
    // The catalogue outlives the window. Emptied here, it can hold a song again only if the next
    // start reads the saved file.
    data.KXDataSet().DataBase().Clear();

    TKorvexMain second(data, {});
    second.FormCreate();
    EXPECT_EQ(second.DBFileName(), file);
    second.BTabs()->setCurrentIndex(second.AddPage(QStringLiteral("Кино")));
    second.AddPage(QStringLiteral("Русский рок 80-х"));
    WaitForFade(second);
    SaveScreenshot(second, QStringLiteral("KorvexMainWithCatalogue"));
    // The pages are now the first one, "Кино" and "Русский рок 80-х". Closing 2 and then 0 leaves
    // "Кино", which moves to index 0; going from the highest index down keeps the numbers valid.
    second.ClosePage(2);
    second.ClosePage(0);
    EXPECT_EQ(second.BTabs()->tabText(0), QStringLiteral("Кино"));
    // Closing the last page must not leave the window empty: a new one with its own list takes its
    // place.
    second.ClosePage(0);
    ASSERT_EQ(second.BTabs()->count(), 1);
    EXPECT_EQ(second.BTabs()->tabText(0), QStringLiteral("Новая закладка"));
    EXPECT_NE(second.ListSlot(0), nullptr);
    EXPECT_EQ(data.KXDataSet().DataBase().Count(), 1);
    EXPECT_EQ(second.windowTitle(), file + QStringLiteral(" (1 файлов в базе) - Korvex"));
}

TEST(KXMainWindowTest, AListPlaysAndStopsThroughTheWindowsPlayer)
{
    RegisterPlayerDrivers();
    TKXMainData& data = TKXMainData::Instance();
    TScriptedQuestions questions;
    TKorvexMain window(data, {});
    window.FormCreate();
    WaitForFade(window);
    TKXDataBase& dataBase = data.KXDataSet().DataBase();
    TKXMultiQueryParam query;
    const TDBFieldIDList items{dataBase.AddFile(QStringLiteral("C:\\Музыка\\Кино - Группа крови.mp3"), query),
                               dataBase.AddFile(QStringLiteral("C:\\Музыка\\Кино - Звезда.mp3"), query)};
    dataBase.Notify(kxnLoaded); // the page shows the catalogue afresh
    TKXList* list = window.PageList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemsCount(), 2);

    TFakePlayer driver;
    driver.IsReady = true;
    driver.CanUse = true;
    data.Player().SetControl(&driver);
    EXPECT_TRUE(list->CanUsePlayer());
    // The second argument is the position in the list to start from, so the driver must report
    // index 1, the second song.
    list->PlayItems(items, 1);
    EXPECT_EQ(driver.RawState, 1);
    EXPECT_EQ(driver.Index, 1);
    list->PlayerStop();
    EXPECT_EQ(driver.RawState, 0);
    // Locals are destroyed in reverse order, so the driver goes before the window; the shared
    // player has to drop it first.
    data.Player().SetControl(nullptr);
    dataBase.Clear();
}

} // namespace
