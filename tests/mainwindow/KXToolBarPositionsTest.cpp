/*
 * Stores the toolbar layout of one main window in the registry and loads it into a second one
 * whose set of bars differs. Bars present in both windows are expected to regain their area and
 * visibility. The stored RemovedBar has no counterpart in the second window, and FormatTollBar has
 * no stored entry.
 */
#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXToolBarPositions.h"
#include "platform/RegistryHive.h"

#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QToolBar* Bar(QMainWindow& window, const QString& name, const QString& caption)
{
    QToolBar* bar = window.addToolBar(caption);
    bar->setObjectName(name);
    return bar;
}

TEST(KXToolBarPositionsTest, PositionsComeBackAndUnknownOrNewBarsAreTolerated)
{
    const QString root = QStringLiteral("Software\\BROX\\KorvexToolBarsTest");
    // Clears what an interrupted earlier run may have left; otherwise the first load would find
    // positions and the check for an empty store would fail.
    TRegistryHive::Default().DeleteKey(QStringLiteral("HKEY_CURRENT_USER\\") + root);
    {
        QMainWindow window;
        EXPECT_FALSE(LoadToolBarPositions(window, root)) << "nothing stored yet";
        Bar(window, QStringLiteral("MainDBTool"), QStringLiteral("База данных"));
        // Bar has already put the toolbar at the top; adding it again with an area moves it to the
        // bottom, a place that differs from the default.
        window.addToolBar(Qt::BottomToolBarArea, Bar(window, QStringLiteral("PlauerTrack"), QStringLiteral("Проигрыватель")));
        Bar(window, QStringLiteral("RemovedBar"), QStringLiteral("Убранная панель"));
        Bar(window, QStringLiteral("fastFind"), QStringLiteral("Быстрый поиск"))->setVisible(false);
        SaveToolBarPositions(window, root);
    }
    QMainWindow window;
    QToolBar* player = Bar(window, QStringLiteral("PlauerTrack"), QStringLiteral("Проигрыватель"));
    QToolBar* find = Bar(window, QStringLiteral("fastFind"), QStringLiteral("Быстрый поиск"));
    QToolBar* added = Bar(window, QStringLiteral("FormatTollBar"), QStringLiteral("Формат"));
    EXPECT_TRUE(LoadToolBarPositions(window, root));
    EXPECT_EQ(window.toolBarArea(player), Qt::BottomToolBarArea);
    // Neither window is shown, so isVisible would be false for every bar; isHidden tells the
    // explicitly hidden one apart.
    EXPECT_TRUE(find->isHidden());
    EXPECT_EQ(window.toolBarArea(added), Qt::TopToolBarArea);
    TRegistryHive::Default().DeleteKey(QStringLiteral("HKEY_CURRENT_USER\\") + root);
}

} // namespace
