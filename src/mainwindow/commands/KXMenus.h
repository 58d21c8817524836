#pragma once
// The menus and toolbars that act on one catalogue control. No command is bound to a control
// when it is made: a popup acts on the control it was opened over (its popup component), a
// toolbar on the control the window writes into KXControl. Both are IKXControlsActor, which
// the target search (TMenuHost::QueryKXControlInterface) reaches by walking from the clicked
// item up through its menus.
//
// An item's Tag is its enabling rule (KXItemStateRules.h); items filled at run time carry
// data there instead. Tags live on the QAction (ItemTag / SetItemTag).
//
// Every popup and toolbar hears every catalogue broadcast through one of two notification
// lists, from its construction to its destruction.
//
// Thread rules: main thread only.

#include "catalogue/KXNotifications.h"

#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <functional>
#include <vector>

class TCustomKXDocument;
class TKXDataBase;
struct TKXTargetFacts;

class IKXControlsActor
{
public:
    static constexpr const char* InterfaceID = "{18E8980F-C921-4815-97FB-8971AAF4D23A}";
    virtual TCustomKXDocument* GetDataSet() const = 0;
    virtual void UpdateItemsState() = 0;
    // The control acted on, nil when none (or when it was closed).
    virtual QWidget* Recepient() const = 0;

protected:
    ~IKXControlsActor() = default;
};

using TNotifyEvent = std::function<void(QObject* sender)>;
using TDBChangeNotifyEvent = std::function<void(QObject* sender, uint32_t reason, void* data1, void* data2)>;

int ItemTag(const QAction* item);
void SetItemTag(QAction* item, int tag);
// The group index of run-time items (the letter-case mode, the kind of a selector item).
int ItemGroup(const QAction* item);
void SetItemGroup(QAction* item, int group);
// A menu that belongs to an actor without being its child (a menu of the menu bar).
void SetMenuActor(QMenu* menu, QObject* actor);
// The actor of a sender: the sender itself, or the nearest one up its menus and toolbars.
IKXControlsActor* FindControlsActor(QObject* sender);

class TNotificatedPopUp : public QMenu, public IKXControlsActor
{
public:
    explicit TNotificatedPopUp(QWidget* parent = nullptr);
    ~TNotificatedPopUp() override;

    TNotifyEvent OnPopup;
    TNotifyEvent OnUpdateItemsState;
    TDBChangeNotifyEvent OnDBNotyfy;
    TCustomKXDocument* DataSet = nullptr;

    // The control the popup opens over (also read from the "popupComponent" property that
    // the lists set before they open a popup).
    QWidget* PopupComponent() const;
    void SetPopupComponent(QWidget* control);
    // Opens the popup over the control at a screen position.
    void PopupFor(QWidget* control, const QPoint& globalPos);

    virtual void CatalogueNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);
    TCustomKXDocument* GetDataSet() const override { return DataSet; }
    void UpdateItemsState() override;
    QWidget* Recepient() const override { return PopupComponent(); }

private:
    void TakeComponentProperty();
    QPointer<QWidget> FPopupComponent;
};

class TKXToolbar : public QToolBar, public IKXControlsActor
{
public:
    explicit TKXToolbar(const QString& title, QWidget* parent = nullptr);
    ~TKXToolbar() override;

    TNotifyEvent OnUpdateItemsState;
    TDBChangeNotifyEvent OnDBNotyfy;
    TCustomKXDocument* DataSet = nullptr;
    // Where the facts of the control come from (the menu host's target search).
    std::function<TKXTargetFacts(QWidget* control)> FactsOf;

    QWidget* KXControl() const { return FKXControl; }
    // Stores the control, then re-runs the item states.
    void SetKXControl(QWidget* control);

    virtual void CatalogueNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);
    // The Tag pass over items; an enabled submenu is passed too.
    virtual void UpdateItemStatesByTag(const QList<QAction*>& items);
    TCustomKXDocument* GetDataSet() const override { return DataSet; }
    void UpdateItemsState() override;
    QWidget* Recepient() const override { return FKXControl; }

private:
    void PassItems(const QList<QAction*>& items, const TKXTargetFacts& facts);
    QPointer<QWidget> FKXControl;
};

// The two notification lists: popups in one, toolbars in the other; neither owns its members.
class TKXMenusNotificationList final : public TKXDBControlsNotificator
{
public:
    void Add(TNotificatedPopUp* popup) { FMembers.push_back(popup); }
    void Remove(TNotificatedPopUp* popup);
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    std::vector<TNotificatedPopUp*> FMembers;
};

class TKXToolNotificationList final : public TKXDBControlsNotificator
{
public:
    void Add(TKXToolbar* toolbar) { FMembers.push_back(toolbar); }
    void Remove(TKXToolbar* toolbar);
    // A failing member is skipped; the others still hear the broadcast.
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    std::vector<TKXToolbar*> FMembers;
};

TKXMenusNotificationList& KXMenusNotificationList();
TKXToolNotificationList& KXToolNotificationList();
