/*
 * Drives the main window through its menus, shortcuts, quick find box and window buttons, over
 * nine songs in the shared catalogue. Each test gets a new window but the same main data, so SetUp
 * fills the catalogue and TearDown detaches the player, destroys the window and clears the
 * catalogue, in that order. Menu items are looked up by object name and triggered as actions;
 * aboutToShow is invoked by hand where a test checks ticks or captions without opening the menu.
 * Some tests also save pictures of the window.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "mainwindow/KXDockSwitches.h"
#include "mainwindow/KXFirstRunDefaults.h"
#include "mainwindow/KXMDILike.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainMenus.h"
#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXProgramStart.h"
#include "mainwindow/KXQuickFind.h"
#include "mainwindow/KXQuickFindBox.h"
#include "platform/RegIniFile.h"
#include "players/KXPlayer.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXTreeListSplitter.h"

#include "../players/FakePlayer.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window over a catalogue of a few songs; the player check at the fade's end is
// answered should a driver be unusable here.
class MainMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayerDrivers();
        ImportDefaultSettings(TRegistryHive::Default());
        // The settings are written before the window is built, so that it starts with them.
        TRegIniFile ini(KorvexRootKey());
        ini.WriteBool(QString(), QStringLiteral("DBAutoSave"), false);
        // The close button test depends on this: with a playing player the window then hides to
        // the tray instead of closing.
        ini.WriteBool(QString(), QStringLiteral("MinimizeToTrayIfPlayerActive"), true);
        questions.Answer(mrNo);
        window = std::make_unique<TKorvexMain>(data(), TKXStartOptions{});
        window->FormCreate();
        // Runs the event loop for at most about 4 seconds (400 turns of 10 ms). The player check
        // comes at the fade's end, so waiting here lets it pass before the test itself begins. If
        // the time runs out, the set-up simply goes on.
        for (int i = 0; i < 400 && !window->FadeFinished(); ++i)
            QTest::qWait(10);
        TKXDataBase& db = data().KXDataSet().DataBase();
        TKXMultiQueryParam query;
        const std::pair<const char*, const char*> songs[] = {
            {"Кино", "Группа крови"},  {"Кино", "Звезда по имени Солнце"}, {"Кино", "Кукушка"},
            {"ДДТ", "Что такое осень"}, {"Аквариум", "Город золотой"},     {"Ария", "Беспечный ангел"},
            {"Сплин", "Выхода нет"},    {"Кино", "Пачка сигарет"},        {"Наутилус Помпилиус", "Скованные одной цепью"},
        };
        db.BeginUpdate();
        for (const auto& [artist, title] : songs) {
            // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in an artist's
            // name would not be taken for a place marker.
            const TDBFieldID id = db.AddFile(
                QStringLiteral("C:\\Музыка\\%1\\%2.mp3").arg(QString::fromUtf8(artist), QString::fromUtf8(title)), query);
            db.SetArtist(id, QString::fromUtf8(artist));
            db.SetTitle(id, QString::fromUtf8(title));
            db.SetAlbum(id, QStringLiteral("Лучшее"));
        }
        db.EndUpdate();
        db.Notify(kxnLoaded); // the page shows the catalogue afresh
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The player belongs to the shared data and outlives the test, so a driver set by one test
        // must not stay for the next.
        data().Player().SetControl(nullptr);
        window.reset();
        // The catalogue is shared as well; without this the next SetUp would add its nine songs to
        // these.
        data().KXDataSet().DataBase().Clear();
    }
    static TKXMainData& data() { return TKXMainData::Instance(); }
    QAction* Item(const char* objectName) { return window->MainMenus()->Item(QString::fromLatin1(objectName)); }
    // Gives null when the window has no menu of that name, which the tests check for.
    QMenu* Menu(const char* objectName) { return window->findChild<QMenu*>(QString::fromLatin1(objectName)); }

    TScriptedQuestions questions;
    std::unique_ptr<TKorvexMain> window;
};

// The window with a popup of it (a menu, a drop-down) painted where it stands on the screen.
void SaveWithPopup(QWidget& window, QWidget& popup, const QString& name)
{
    // Handling one event can post another, such as a layout followed by a repaint, so the queue is
    // run several times before the picture is taken.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    // A popup is a window of its own and is missing from the main window's grab, so it is painted
    // in at the difference of the two screen positions: a popup at (300, 200) over a window at
    // (100, 50) lands at (200, 150).
    painter.drawPixmap(popup.mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), popup.grab());
    // The painter has to let go of the pixmap before the pixmap is saved.
    painter.end();
    EXPECT_TRUE(shot.save(ScreenshotPath(name))) << name.toStdString();
}

TEST_F(MainMenusTest, TheMenusHoldTheirCommandsWithTheirKeys)
{
    const std::pair<const char*, const char*> keys[] = {
        {"mmFind", "Ctrl+F"}, {"mmReplace", "Ctrl+R"}, {"mmFindNext", "F3"}, {"aTreeVisTogle", "Ctrl+T"}};
    for (const auto& [name, key] : keys) {
        QAction* item = Item(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(key))) << name;
    }
    for (const char* name : {"FilterSelSearch", "FiltrateList", "FiltrateBase", "mmSpecial", "mmShowPl", "mmDebug"})
        EXPECT_NE(Menu(name), nullptr) << name;
    // A find command with no catalogue list in focus does nothing.
    window->QuickFindBox()->FindEdit()->setFocus();
    Item("mmFind")->trigger();
    Item("mmFindNext")->trigger();
}

TEST_F(MainMenusTest, OpeningTheMenusTicksTheCataloguesSwitches)
{
    TKXDataBase& db = data().KXDataSet().DataBase();
    db.RelativeFileNames = true;
    // The flag was changed on the catalogue, not through the menu, so the tick can be right only
    // if it is refreshed when the menu is about to show.
    QMetaObject::invokeMethod(Menu("mmDataBase"), "aboutToShow");
    EXPECT_TRUE(Item("RelPathes")->isChecked());
    Item("RelPathes")->trigger();
    EXPECT_FALSE(db.RelativeFileNames);

    // The two flags get opposite values, so that an item tied to the wrong one would show the
    // wrong tick.
    db.SetShowHiden(true);
    db.SetShowCensured(false);
    QMetaObject::invokeMethod(Menu("ViewTogleSubitems"), "aboutToShow");
    EXPECT_TRUE(Item("TBXItem99")->isChecked());
    EXPECT_FALSE(Item("TBXItem98")->isChecked());
    Item("TBXItem99")->trigger();
    EXPECT_FALSE(db.ShowHiden());
    Item("TBXItem98")->trigger();
    EXPECT_TRUE(db.ShowCensured());
    // The flags live in the shared catalogue and the trigger above switched this one off, so it is
    // put back for later tests.
    db.SetShowHiden(true);

    QMenu* panels = Menu("mmPanels");
    QMetaObject::invokeMethod(panels, "aboutToShow");
    QStringList captions;
    for (QAction* item : panels->actions())
        captions << item->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Быстрый поиск")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Строка статуса")));
}

TEST_F(MainMenusTest, CtrlTHidesAndShowsTheTreeBesideTheList)
{
    // The visibility checks and the key press need a window that is really on the screen.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* pane = window->ListSlot(0)->findChild<TKXTreeListSplitter*>();
    ASSERT_NE(pane, nullptr);
    QWidget* trees = pane->widget(0);
    ASSERT_TRUE(trees->isVisible());
    window->KXMainList()->setFocus();
    // The key is sent to the window and has to arrive as a shortcut. If two enabled actions held
    // Ctrl+T, Qt would call it ambiguous and trigger neither, and the tree would stay visible.
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier); // no other command holds the key
    EXPECT_FALSE(trees->isVisible());
    Item("aTreeVisTogle")->trigger();
    EXPECT_TRUE(trees->isVisible());
}

TEST_F(MainMenusTest, ExitClosesTheProgramWhileTheCloseButtonOnlyHidesItWithAPlayingPlayer)
{
    TFakePlayer driver;
    driver.IsReady = true;
    data().Player().SetControl(&driver);
    // close() returns false because the close was refused, although the window does disappear.
    EXPECT_FALSE(window->close()); // the window's close button: to the tray
    EXPECT_FALSE(window->isVisible());
    auto* tray = window->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());

    // The window is shown again and the tray icon hidden, so that the last two checks can tell a
    // real close from a second trip to the tray.
    window->show();
    tray->hide();
    questions.Answer(mrNo); // should the catalogue count as changed: not saved
    QAction* exit = nullptr;
    for (QAction* item : Menu("mmDataBase")->actions())
        if (item->text() == QStringLiteral("Выход"))
            exit = item;
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tray->isVisible()); // closed, not hidden to the tray
}

TEST_F(MainMenusTest, QuickFindShowsTheResultInTheMainListAndTheDataBaseMenuOpens)
{
    TKXQuickFindBox* box = window->QuickFindBox();
    for (const char* value : {"Аквариум", "Сплин", "Кино"}) {
        box->FindEdit()->setText(QString::fromUtf8(value));
        QTest::keyClick(box->FindEdit(), Qt::Key_Return);
    }
    TKXList* list = window->KXMainList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemType(), kxlkFound);
    EXPECT_EQ(list->Title(), QStringLiteral("Кино"));
    // Four of the nine songs are by this artist. The two earlier searches must leave nothing in
    // the list, as only the last result is shown.
    EXPECT_EQ(list->GetItemsCount(), 4);
    // The history lists the newest search first, the reverse of the order in which they were made.
    EXPECT_EQ(window->QuickFinder().History().Entries(),
              QStringList({QStringLiteral("Кино"), QStringLiteral("Сплин"), QStringLiteral("Аквариум")}));

    window->resize(1100, 640);
    window->show();
    box->FindEdit()->setFocus();
    box->ShowWholeHistory();
    ASSERT_TRUE(box->DropDownShown());
    SaveWithPopup(*window, *box->DropDown()->popup(), QStringLiteral("MainWindowQuickFind"));
    box->DropDown()->popup()->hide();

    QMenu* dataBase = Menu("mmDataBase");
    // popup() returns at once, where exec() would block the test until the menu closes. The
    // position is the lower left corner of the menu's title, turned into screen coordinates.
    dataBase->popup(window->menuBar()->mapToGlobal(window->menuBar()->actionGeometry(dataBase->menuAction()).bottomLeft()));
    QApplication::processEvents();
    ASSERT_TRUE(dataBase->isVisible());
    SaveWithPopup(*window, *dataBase, QStringLiteral("MainWindowMenus"));
    dataBase->hide();
}

TEST_F(MainMenusTest, TheWindowButtonsJoinTheMenuBarWhenTheWindowIsMaximised)
{
    window->show();
    QWidget* buttons = window->MDILike()->ButtonsItem();
    // The buttons sit in the menu bar's corner the whole time; maximising and restoring change
    // only whether they are visible.
    EXPECT_EQ(window->menuBar()->cornerWidget(Qt::TopRightCorner), buttons);
    EXPECT_FALSE(buttons->isVisibleTo(window.get()));
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(buttons->isVisibleTo(window.get()));
    SaveScreenshot(*window, QStringLiteral("MainWindowMaximised"));
    // Restoring goes through the button itself, so its click is tested along with the hiding that
    // follows.
    window->MDILike()->Button(tbmbRestore)->click();
    QApplication::processEvents();
    EXPECT_FALSE(buttons->isVisibleTo(window.get()));
}

} // namespace
