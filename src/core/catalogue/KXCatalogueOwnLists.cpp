#include "catalogue/KXCatalogueOwnLists.h"

#include "catalogue/KXDBIDLists.h"
#include "catalogue/KXDBUndoList.h"

namespace {

// Before any view's list and on the main thread, as the program starts.
const bool ListsMade = (CatalogueOwnLists(), true);

} // namespace

const TKXCatalogueOwnLists& CatalogueOwnLists()
{
    // A braced list is evaluated left to right: this is the registration order. The lists
    // live to the end of the process, as lists of other units may still leave them then.
    static const TKXCatalogueOwnLists lists{*new TIDListNotificationList, *new TUndoNotificationList};
    return lists;
}
