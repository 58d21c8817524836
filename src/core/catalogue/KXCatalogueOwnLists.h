#pragma once
// The catalogue's own notification lists: the registry of every ID list and the registry of
// every undo list. Both are made together, in one fixed order, the first time either is asked
// for (at the latest while the program starts): the ID lists are registered first, so that of
// all lists they hear a change last, right after the undo lists, whichever of the two a unit
// happens to touch first.
//
// Thread rules: made while the program starts, on the main thread; they live to its end.

class TIDListNotificationList;
class TUndoNotificationList;

struct TKXCatalogueOwnLists
{
    TIDListNotificationList& IDLists;
    TUndoNotificationList& UndoLists;
};

const TKXCatalogueOwnLists& CatalogueOwnLists();
