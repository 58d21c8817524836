/*
 * Finds the control a menu or toolbar command acts on and keeps item states and broadcasts flowing
 * to popups and toolbars. FindControlsActor climbs from a clicked item through its holders until
 * it meets an actor, whose Recepient then names the control. That control must be set before the
 * state pass runs, because handlers and enabling rules read it from there. Popups and toolbars
 * enter a shared list in their constructors and leave it in their destructors, so a broadcast
 * reaches those that still exist.
 */
#include "mainwindow/commands/KXMenus.h"

#include "mainwindow/commands/KXItemStateRules.h"

#include <QWidgetAction>

#include <algorithm>

namespace {

const char* const TagProperty = "kxTag";
const char* const GroupProperty = "kxGroup";
const char* const ActorProperty = "kxActor";
const char* const ComponentProperty = "popupComponent";

// One step up from an item: its menu or toolbar; from a menu: the menu that holds it.
QObject* ParentComponent(QObject* object)
{
    if (auto* item = qobject_cast<QAction*>(object)) {
        // The first menu or toolbar in association order wins, so an action placed in several
        // holders resolves to the earliest one. The QObject parent is used only when no such
        // holder exists, since an action's parent may be unrelated to where it is shown.
        for (QObject* holder : item->associatedObjects())
            if (qobject_cast<QMenu*>(holder) || qobject_cast<QToolBar*>(holder))
                return holder;
        return item->parent();
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        // A submenu hangs in its holder through its menuAction, so that action is asked for the
        // holder and not the submenu itself.
        for (QObject* holder : menu->menuAction()->associatedObjects())
            if (qobject_cast<QMenu*>(holder) || qobject_cast<QToolBar*>(holder))
                return holder;
    }
    return object->parent();
}

template <typename TMember>
void Erase(std::vector<TMember*>& members, TMember* member)
{
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
}

} // namespace

// A null item or one without the property reads as 0, the same as an explicit Tag of 0.
int ItemTag(const QAction* item) { return item ? item->property(TagProperty).toInt() : 0; }
void SetItemTag(QAction* item, int tag) { item->setProperty(TagProperty, tag); }
int ItemGroup(const QAction* item) { return item ? item->property(GroupProperty).toInt() : 0; }
void SetItemGroup(QAction* item, int group) { item->setProperty(GroupProperty, group); }

void SetMenuActor(QMenu* menu, QObject* actor)
{
    // Stored as a QPointer, so an actor destroyed before its menu reads back as null and the
    // search moves on to the parents.
    menu->setProperty(ActorProperty, QVariant::fromValue(QPointer<QObject>(actor)));
}

IKXControlsActor* FindControlsActor(QObject* sender)
{
    // Bounded: a cycle of menus added into each other must not hang a command.
    QObject* object = sender;
    // For an item in a submenu of a popup, depth 0 is the item, 1 the submenu and 2 the popup,
    // where the search ends.
    for (int depth = 0; object && depth < 64; ++depth) {
        if (auto* actor = dynamic_cast<IKXControlsActor*>(object))
            return actor;
        const QVariant bound = object->property(ActorProperty);
        if (bound.isValid())
            if (QObject* actorObject = bound.value<QPointer<QObject>>())
                if (auto* actor = dynamic_cast<IKXControlsActor*>(actorObject))
                    return actor;
        object = ParentComponent(object);
    }
    return nullptr;
}

// --- TNotificatedPopUp ---

TNotificatedPopUp::TNotificatedPopUp(QWidget* parent) : QMenu(parent)
{
    KXMenusNotificationList().Add(this);
    connect(this, &QMenu::aboutToShow, this, [this] {
        TakeComponentProperty();
        if (OnPopup)
            OnPopup(this);
    });
}

TNotificatedPopUp::~TNotificatedPopUp() { KXMenusNotificationList().Remove(this); }

QWidget* TNotificatedPopUp::PopupComponent() const { return FPopupComponent; }

void TNotificatedPopUp::SetPopupComponent(QWidget* control)
{
    FPopupComponent = control;
    // Setting an invalid QVariant removes the property. Otherwise a leftover value would replace
    // this control when aboutToShow fires.
    setProperty(ComponentProperty, QVariant());
}

void TNotificatedPopUp::TakeComponentProperty()
{
    const QVariant component = property(ComponentProperty);
    if (!component.isValid())
        return;
    // A value that is not a widget sets the component to null instead of keeping the previous
    // control. The property is consumed here, so a later call keeps what was taken.
    FPopupComponent = qobject_cast<QWidget*>(component.value<QObject*>());
    setProperty(ComponentProperty, QVariant());
}

void TNotificatedPopUp::PopupFor(QWidget* control, const QPoint& globalPos)
{
    SetPopupComponent(control);
    popup(globalPos);
}

void TNotificatedPopUp::CatalogueNotify(TKXDataBase*, uint32_t reason, void* data1, void* data2)
{
    if (OnDBNotyfy)
        OnDBNotyfy(this, reason, data1, data2);
}

void TNotificatedPopUp::UpdateItemsState()
{
    // Taken first, so the handler sees the new control even when states are updated before the
    // popup shows.
    TakeComponentProperty();
    if (OnUpdateItemsState)
        OnUpdateItemsState(this);
}

// --- TKXToolbar ---

TKXToolbar::TKXToolbar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    KXToolNotificationList().Add(this);
}

TKXToolbar::~TKXToolbar() { KXToolNotificationList().Remove(this); }

void TKXToolbar::SetKXControl(QWidget* control)
{
    FKXControl = control;
    UpdateItemsState();
}

void TKXToolbar::CatalogueNotify(TKXDataBase*, uint32_t reason, void* data1, void* data2)
{
    if (OnDBNotyfy)
        OnDBNotyfy(this, reason, data1, data2);
}

void TKXToolbar::UpdateItemStatesByTag(const QList<QAction*>& items)
{
    // Without FactsOf the rules run on default-constructed facts.
    PassItems(items, FactsOf ? FactsOf(FKXControl) : TKXTargetFacts{});
}

void TKXToolbar::PassItems(const QList<QAction*>& items, const TKXTargetFacts& facts)
{
    for (QAction* item : items) {
        try {
            if (item->isSeparator() || qobject_cast<QWidgetAction*>(item))
                continue;
            // An empty result means the rule has no say, and the item keeps its present state.
            if (const std::optional<bool> enabled = ToolbarItemEnabled(ItemTag(item), facts))
                item->setEnabled(*enabled);
            // Checked after the state is set, so a submenu disabled just now is skipped and its
            // items keep their earlier states.
            if (item->isEnabled() && item->menu())
                PassItems(item->menu()->actions(), facts);
        } catch (...) {
            // One item that cannot be evaluated leaves the others to be.
        }
    }
}

void TKXToolbar::UpdateItemsState()
{
    // The Tag pass comes first, so the handler can override its results.
    UpdateItemStatesByTag(actions());
    if (OnUpdateItemsState)
        OnUpdateItemsState(this);
}

// --- the notification lists ---

void TKXMenusNotificationList::Remove(TNotificatedPopUp* popup) { Erase(FMembers, popup); }

void TKXMenusNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    const std::vector<TNotificatedPopUp*> members = FMembers; // a handler may add or remove popups
    // Membership is checked again before each call because an earlier handler may have destroyed a
    // popup in the copy. One added meanwhile first hears the next broadcast.
    for (TNotificatedPopUp* member : members)
        if (std::find(FMembers.begin(), FMembers.end(), member) != FMembers.end())
            member->CatalogueNotify(dataBase, reason, data1, data2);
}

void TKXToolNotificationList::Remove(TKXToolbar* toolbar) { Erase(FMembers, toolbar); }

void TKXToolNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    const std::vector<TKXToolbar*> members = FMembers;
    for (TKXToolbar* member : members) {
        try {
            if (std::find(FMembers.begin(), FMembers.end(), member) != FMembers.end())
                member->CatalogueNotify(dataBase, reason, data1, data2);
        } catch (...) {
            // The next toolbar still hears the broadcast.
        }
    }
}

TKXMenusNotificationList& KXMenusNotificationList()
{
    // Created on first use, so it is ready for the first popup constructed, even during static
    // initialisation.
    static TKXMenusNotificationList list;
    return list;
}

TKXToolNotificationList& KXToolNotificationList()
{
    static TKXToolNotificationList list;
    return list;
}
