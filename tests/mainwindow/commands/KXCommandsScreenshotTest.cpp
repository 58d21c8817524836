/*
 * Drives the real main window with its menus and shared data. The first test fills the list, opens
 * its popup and the edit menu, and saves a picture of each; the second gathers the keyboard
 * shortcuts that work in the window and looks for clashes. Both register the player drivers and
 * queue an answer before they create the window. The shared data is shut down once, after the last
 * test of the program.
 */
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXProgramStart.h"
#include "mainwindow/commands/KXMenuHost.h"
#include "views/list/KXList.h"
#include "views/models/KXListModel.h"

#include "CommandsTestSupport.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QMenuBar>

#include <map>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TMainDataShutdown : public ::testing::Environment
{
public:
    // Runs after all tests but before static objects are destroyed, so the shared data is closed
    // while the rest of the program still exists.
    void TearDown() override { TKXMainData::Instance().Shutdown(); }
};
// Only the initialiser matters: it registers the environment before main runs. The test framework
// owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const MainDataShutdown =
    ::testing::AddGlobalTestEnvironment(new TMainDataShutdown);

// The window with an open menu drawn over it where the menu stands on the screen.
void SaveWithMenu(QWidget& window, QMenu& menu, const QString& name)
{
    // Handling one event can post others, such as a layout followed by a repaint, so several
    // rounds are made before the picture is taken.
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // A menu is a top-level window and is missing from the grab of the main window. It is grabbed
    // separately and drawn at its screen position converted to window coordinates.
    painter.drawPixmap(window.mapFromGlobal(menu.pos()), menu.grab());
    painter.end();
    EXPECT_TRUE(picture.save(ScreenshotPath(name))) << name.toStdString();
}

TEST(KXCommandsScreenshotTest, TheMainWindowsListPopupAndEditMenuActOnItsList)
{
    RegisterPlayerDrivers();
    TScriptedQuestions questions;
    questions.Answer(mrNo); // the player check, should a driver be unusable here
    TKXMainData& data = TKXMainData::Instance();
    TKorvexMain window(data, {});
    window.FormCreate();
    // Waits for the fade in steps of 10 ms and gives up after 400 of them, about four seconds, so
    // a fade that hangs cannot block the test.
    for (int i = 0; i < 400 && !window.FadeFinished(); ++i)
        QTest::qWait(10);
    TKXDataBase& db = data.KXDataSet().DataBase();
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "Звезда по имени Солнце"}, {"Кино", "Группа крови"},
                                            {"ДДТ", "Осень"}, {"Аквариум", "Город золотой"},
                                            {"Наутилус Помпилиус", "Прогулки по воде"}, {"Алиса", "Трасса Е95"},
                                            {"Ария", "Беспечный ангел"}, {"Сплин", "Выхода нет"}});
    TKXList* list = window.PageList(0);
    ASSERT_NE(list, nullptr);
    list->SetItems(ids, kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear keeps row 1 selected while row 2 becomes current and joins it. That
    // makes the two selected rows the popup is expected to see.
    list->selectionModel()->setCurrentIndex(list->Model().index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.activateWindow();
    list->setFocus();

    auto* popup = window.findChild<TNotificatedPopUp*>(QStringLiteral("ListPopUp"));
    ASSERT_NE(popup, nullptr);
    const QRect row = list->visualRect(list->Model().index(2, 1));
    // The popup opens over a row that is already selected, and the point is converted from the
    // viewport to the screen because menus are placed in screen coordinates.
    popup->PopupFor(list, list->viewport()->mapToGlobal(row.center()));
    QApplication::processEvents();
    ASSERT_TRUE(popup->isVisible());
    // Starts as false, so the test also fails if the item is missing from the popup.
    bool deleteEnabled = false;
    for (QAction* item : popup->actions())
        if (item->text() == QStringLiteral("Удалить с диска"))
            deleteEnabled = item->isEnabled();
    EXPECT_TRUE(deleteEnabled) << "the popup found the main window's list and its two selected rows";
    SaveWithMenu(window, *popup, QStringLiteral("MainWindowListPopup"));
    popup->close();

    QMenu* edit = nullptr;
    for (QAction* top : window.menuBar()->actions())
        if (top->text() == QStringLiteral("Правка"))
            edit = top->menu();
    ASSERT_NE(edit, nullptr);
    const QRect title = window.menuBar()->actionGeometry(edit->menuAction());
    // actionGeometry is relative to the menu bar; its bottom left corner, mapped to the screen,
    // puts the menu where a click would open it.
    edit->popup(window.menuBar()->mapToGlobal(title.bottomLeft()));
    QApplication::processEvents();
    SaveWithMenu(window, *edit, QStringLiteral("MainWindowEditMenu"));
    edit->close();
}

// Whether an action held by widget takes keys while the window is active: a shown widget of
// the window, or a menu hung (through its parents) into one; a popup that hangs nowhere takes
// keys only while it is open.
bool TakesWindowKeys(QWidget* widget, const QWidget& window, int depth = 0)
{
    // Menus are followed upwards through their holders; the limit ends the search if they hang in
    // a circle.
    if (depth > 16)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        for (QObject* holder : menu->menuAction()->associatedObjects())
            if (auto* parent = qobject_cast<QWidget*>(holder); parent && TakesWindowKeys(parent, window, depth + 1))
                return true;
        return false;
    }
    return widget->window() == &window && widget->isVisible();
}

void CollectWindowKeys(QWidget& window, std::map<QString, QStringList>& keys)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        // A shortcut with widget context works only while its own widget has the focus, so sharing
        // its key with another command is no clash.
        if (action->shortcut().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        bool takes = false;
        for (QObject* holder : action->associatedObjects())
            if (auto* widget = qobject_cast<QWidget*>(holder))
                takes = takes || TakesWindowKeys(widget, window);
        // An action is entered once however many widgets hold it, for instance a menu and a
        // toolbar.
        if (takes)
            keys[action->shortcut().toString()] << action->text();
    }
}

TEST(KXCommandsScreenshotTest, NoTwoCommandsOfTheMainWindowShareAKey)
{
    RegisterPlayerDrivers();
    TScriptedQuestions questions;
    questions.Answer(mrNo);
    TKorvexMain window(TKXMainData::Instance(), {});
    window.FormCreate();
    QApplication::processEvents();
    std::map<QString, QStringList> keys;
    CollectWindowKeys(window, keys);
    // Guards against an empty pass: if no shortcuts were collected, the loop below would have
    // nothing to check.
    EXPECT_GT(keys.size(), 20u);
    for (const auto& [key, actions] : keys) {
        QStringList distinct = actions;
        // Actions are compared by their text, so one command offered by two actions with the same
        // caption counts once; two different captions under one key make the size 2 and fail.
        distinct.removeDuplicates();
        EXPECT_EQ(distinct.size(), 1) << key.toStdString() << ": " << actions.join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
