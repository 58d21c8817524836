/*
 * Checks that catalogue notifications arrive as typed Qt signals, and in which order listeners
 * hear them. The handlers are plain lambdas called directly during the catalogue call, so they can
 * look at its state at that very moment. Each one appends a line to a list, and the final
 * comparison covers both content and order.
 */
#include "views/models/KXNotificationBridge.h"

#include "ModelsTestSupport.h"

#include "catalogue/KXDBIDLists.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(NotificationBridgeTest, ReasonsBecomeTypedSignalsOfTheirCatalogue)
{
    TKXDataBase db;
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "Звезда"}, {"ДДТ", "Осень"}});
    // Made after the songs are added, so that only the changes below are heard.
    TKXNotificationBridge bridge;
    QStringList heard;
    QObject::connect(&bridge, &TKXNotificationBridge::FieldsChanged, [&](TKXDataBase* from, const TFieldSet& fields) {
        EXPECT_EQ(from, &db);
        heard << QStringLiteral("fields %1").arg(FieldSetIndexOf(fields, fkxTitle) >= 0);
    });
    QObject::connect(&bridge, &TKXNotificationBridge::ItemsDeleted, [&](TKXDataBase*, const TDBFieldIDList& gone) {
        // The expected "exists 0" shows that the record is already gone from the catalogue when
        // the signal arrives.
        heard << QStringLiteral("deleted %1 exists %2").arg(gone.size()).arg(db.Exist(gone.front()));
    });
    QObject::connect(&bridge, &TKXNotificationBridge::TemplateDeleted,
                     [&](TKXDataBase*, int id) { heard << QStringLiteral("template %1").arg(id); });
    QObject::connect(&bridge, &TKXNotificationBridge::Cleared, [&](TKXDataBase*) { heard << "cleared"; });

    db.SetTitle(ids[0], "Пачка сигарет");
    db.Del(ids[1]);
    db.Notify(kxnTemplateDeleted, nullptr, NotifyNumber(-3));
    db.Clear();
    EXPECT_EQ(heard, (QStringList{"fields 1", "deleted 1 exists 0", "template -3", "cleared"}));
}

TEST(NotificationBridgeTest, ABridgeMadeLaterHearsBeforeTheCataloguesOwnLists)
{
    TKXDataBase db;
    const TDBFieldIDList ids = AddSongs(db, {{"Кино", "Звезда"}});
    TDBIDList clipboard(&db, idumDelete, ids); // a catalogue-owned list: hears last
    TKXNotificationBridge first;
    TKXNotificationBridge second;
    QStringList order;
    QObject::connect(&first, &TKXNotificationBridge::ItemsDeleted, [&](TKXDataBase*, const TDBFieldIDList&) {
        order << QStringLiteral("first, clipboard %1").arg(clipboard.Count());
    });
    QObject::connect(&second, &TKXNotificationBridge::ItemsDeleted, [&](TKXDataBase*, const TDBFieldIDList&) {
        order << QStringLiteral("second, clipboard %1").arg(clipboard.Count());
    });
    db.Del(ids[0]);
    // The later bridge hears first, and both still see one record in the clipboard list, which
    // drops it only afterwards.
    EXPECT_EQ(order, (QStringList{"second, clipboard 1", "first, clipboard 1"}));
    EXPECT_EQ(clipboard.Count(), 0);
}

} // namespace
