#pragma once
// TKXNotificationBridge: one notification list of the catalogue broadcast that turns each
// KXDB_Notify (catalogue, reason, Data1, Data2) into a typed Qt signal, so that models and
// widgets never cast a void* themselves. Every signal carries the notifying catalogue first;
// a receiver compares it with its own document's catalogue.
//
// Order: the bridge is one list of the catalogue's registry and takes its place when it is
// made, so whoever owns it decides when in the start-up it hears the catalogue (lists made
// later are heard before it, the catalogue's own lists after it). Receivers of one signal are
// called in the order they connected; an exception of one receiver is swallowed by the
// catalogue's broadcast and stops the rest of this bridge's receivers only.
//
// Thread rules: main thread only; connections are direct.

#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QObject>

#include <vector>

class TKXDataBase;

class TKXNotificationBridge : public QObject, public TKXDBControlsNotificator
{
    Q_OBJECT
public:
    explicit TKXNotificationBridge(QObject* parent = nullptr);
    ~TKXNotificationBridge() override;

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

Q_SIGNALS:
    // Every notification, before its typed signal.
    void Notified(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

    void Cleared(TKXDataBase* dataBase);
    void ItemsDeleted(TKXDataBase* dataBase, const TDBFieldIDList& deleted);
    void FieldsChanged(TKXDataBase* dataBase, const TFieldSet& fields);
    void Loaded(TKXDataBase* dataBase);
    void ItemsAppended(TKXDataBase* dataBase);
    void TemplateDeleted(TKXDataBase* dataBase, int templateID);
    void PlayListsDeleted(TKXDataBase* dataBase, const std::vector<TCustomDBPlayList*>& lists);
    void PlayListChanged(TKXDataBase* dataBase, TCustomDBPlayList* list);
    void NowPlayingMoved(TKXDataBase* dataBase);
    void PlayerListReplaced(TKXDataBase* dataBase, TCustomDBPlayList* list);
    void PlayListImageChanged(TKXDataBase* dataBase, TCustomDBPlayList* list);
    void VisibilityChanged(TKXDataBase* dataBase);
    void ColumnSetsChanged(TKXDataBase* dataBase);
};
