#pragma once
// TKXTree: a stand-alone catalogue tree (the play-list pane's tree, the preview of the tree
// page editor). It owns its records and follows the catalogue's notifications itself through
// the tree notification list it is given: it drops deleted records (stopping a running build
// and waiting for it first), rebuilds when a field its page groups by changes, and follows
// the filters and the play lists on their pages.
//
// Thread rules: main thread only.

#include "views/tree/BaseKXTree.h"

class TKXDataBase;
class TKXTreeNotificationList;

class TKXTree : public TBaseKXTree
{
public:
    // notifications: the program's list of trees; nil for a tree that follows nothing.
    explicit TKXTree(TKXTreeNotificationList* notifications = nullptr);
    ~TKXTree() override;

    TDBFieldIDList Items() const { return FOwnItems; }
    // Takes a copy of the records and rebuilds in the worker.
    void SetItems(const TDBFieldIDList& items);
    void FillTree(const TDBFieldIDList& items, bool inThread);

    // Whether the widget is shown; a hidden tree only empties itself where a shown one
    // rebuilds. Showing a tree without nodes that has records rebuilds it.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    void KXDBNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

private:
    TKXTreeNotificationList* FNotifications;
    TDBFieldIDList FOwnItems;
    bool FVisible = true;
};
