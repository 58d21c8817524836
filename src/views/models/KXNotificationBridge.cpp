/*
 * Receives the catalogue's untyped notifications and re-emits them as Qt signals, first the raw
 * Notified and then the typed signal that the reason selects. A reason without a case reaches
 * receivers through Notified alone. List and field-set arguments refer to the sender's data and
 * are not copied here, so a receiver that needs them after its call must copy them.
 */
#include "views/models/KXNotificationBridge.h"

#include "catalogue/KXPlayLists.h"

TKXNotificationBridge::TKXNotificationBridge(QObject* parent)
    : QObject(parent), TKXDBControlsNotificator(kxlpView)
{
}

TKXNotificationBridge::~TKXNotificationBridge() = default;

void TKXNotificationBridge::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    Q_EMIT Notified(dataBase, reason, data1, data2);
    switch (reason) {
    case kxnCleared:
        Q_EMIT Cleared(dataBase);
        break;
    case kxnItemsDeleted: {
        // Used when data1 is null, so that receivers get an empty list instead of a null
        // reference.
        static const TDBFieldIDList none;
        Q_EMIT ItemsDeleted(dataBase, data1 ? *static_cast<const TDBFieldIDList*>(data1) : none);
        break;
    }
    case kxnFieldsChanged: {
        static const TFieldSet none;
        Q_EMIT FieldsChanged(dataBase, data1 ? *static_cast<const TFieldSet*>(data1) : none);
        break;
    }
    case kxnLoaded:
        Q_EMIT Loaded(dataBase);
        break;
    case kxnItemsAppended:
        Q_EMIT ItemsAppended(dataBase);
        break;
    case kxnTemplateDeleted:
        // The ID is read from data2 as a number; the other typed cases use data1 as a pointer or
        // carry no data.
        Q_EMIT TemplateDeleted(dataBase, int(NotifyNumberOf(data2)));
        break;
    case kxnPlayListsDeleted: {
        static const TPlayListPtrList none;
        Q_EMIT PlayListsDeleted(dataBase, data1 ? *static_cast<const TPlayListPtrList*>(data1) : none);
        break;
    }
    case kxnPlayListChanged:
        Q_EMIT PlayListChanged(dataBase, static_cast<TCustomDBPlayList*>(data1));
        break;
    case kxnPlayerItemChanged:
        Q_EMIT NowPlayingMoved(dataBase);
        break;
    case kxnPlayerListReplaced:
        Q_EMIT PlayerListReplaced(dataBase, static_cast<TCustomDBPlayList*>(data1));
        break;
    case kxnPlayListImage:
        Q_EMIT PlayListImageChanged(dataBase, static_cast<TCustomDBPlayList*>(data1));
        break;
    case kxnVisibilityChanged:
        Q_EMIT VisibilityChanged(dataBase);
        break;
    case kxnColumnSetsChanged:
        Q_EMIT ColumnSetsChanged(dataBase);
        break;
    default:
        break;
    }
}
