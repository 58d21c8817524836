/*
 * Exercises how menu items are switched on and off from their tags and from the rows a control
 * holds, and how notifications reach toolbars and popups. The first test sends one submenu through
 * the toolbar pass and then the popup pass, which treat a disabled submenu differently. The second
 * broadcasts through shared lists that toolbars and popups join without an explicit call in the
 * test, and reads what the handlers recorded.
 */
#include "mainwindow/commands/KXMenus.h"

#include "CommandsTestSupport.h"

#include "mainwindow/commands/KXControlTargets.h"
#include "mainwindow/commands/KXMenuHost.h"

#include <gtest/gtest.h>

namespace {

TEST(KXMenusTest, TheToolbarPassSkipsADisabledSubmenuWhereThePopupPassDescends)
{
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document = NewCommandsDocument(dir);
    const TDBFieldIDList ids = AddSongs(document->DataBase(), {{"Кино", "Кукушка"}, {"ДДТ", "Осень"}});
    TFakeControl fake(document.get());
    fake.All = ids; // ten rows would do as well: nothing is selected

    TKXToolbar bar(QStringLiteral("Проба"));
    bar.FactsOf = [](QWidget* control) { return FactsOf(control); };
    auto* submenu = new QMenu(QStringLiteral("Выделенные"), &bar);
    SetItemTag(submenu->menuAction(), 1);
    bar.addAction(submenu->menuAction());
    QAction* inside = submenu->addAction(QStringLiteral("Все строки"));
    SetItemTag(inside, 3);
    // Disabled by hand so the outcome shows whether a pass reached this item: rows exist, so a
    // visit would switch it on.
    inside->setEnabled(false);
    bar.SetKXControl(&fake);
    EXPECT_FALSE(submenu->menuAction()->isEnabled());
    EXPECT_FALSE(inside->isEnabled()) << "kept its state: the disabled submenu was not descended";
    // One selected row enables the submenu's own item, and the same pass then goes on to the item
    // inside.
    fake.Selected = {ids[0]};
    bar.UpdateItemsState();
    EXPECT_TRUE(inside->isEnabled());

    TMenuHost host(*document, nullptr);
    fake.Selected.clear();
    inside->setEnabled(false);
    // Both actions start disabled again. With nothing selected the popup pass leaves tag 1 off,
    // yet still switches tag 3 on.
    submenu->menuAction()->setEnabled(false);
    QMenu popup;
    popup.addMenu(submenu);
    host.UpdateItemsByTag(&popup, &fake);
    EXPECT_FALSE(submenu->menuAction()->isEnabled());
    EXPECT_TRUE(inside->isEnabled()) << "the popup pass descends into every submenu";
    host.UpdateItemsByTag(&popup, nullptr);
    EXPECT_FALSE(submenu->menuAction()->isEnabled());
}

TEST(KXMenusTest, AFailingToolbarLeavesTheBroadcastToTheOthersAndFreedOnesHearNothing)
{
    QStringList heard;
    TKXToolbar failing(QStringLiteral("Первая"));
    failing.OnDBNotyfy = [](QObject*, uint32_t, void*, void*) { throw std::runtime_error("сбой"); };
    TKXToolbar second(QStringLiteral("Вторая"));
    second.OnDBNotyfy = [&heard](QObject* sender, uint32_t reason, void*, void*) {
        heard << QStringLiteral("%1:%2").arg(static_cast<QToolBar*>(sender)->windowTitle()).arg(reason);
    };
    {
        TKXToolbar gone(QStringLiteral("Ушедшая"));
        // Carries the same handler as the second toolbar, so if it were still listed after this
        // scope, heard would hold two entries instead of one.
        gone.OnDBNotyfy = second.OnDBNotyfy;
    }
    KXToolNotificationList().KXDB_Notify(nullptr, kxnFieldsChanged, nullptr, nullptr);
    EXPECT_EQ(heard, QStringList{QStringLiteral("Вторая:2")});

    QStringList popups;
    TNotificatedPopUp popup;
    popup.OnDBNotyfy = [&popups](QObject*, uint32_t reason, void*, void*) { popups << QString::number(reason); };
    DataBaseNotifications().KXDB_Notify(nullptr, kxnPlayListsAdded, nullptr, nullptr);
    EXPECT_EQ(popups, QStringList{QStringLiteral("41")}) << "a catalogue broadcast reaches the popups' list";
}

} // namespace
