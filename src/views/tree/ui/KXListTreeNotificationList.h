#pragma once
// The notification list of the trees of tree pages: made on first use (which registers it
// among the catalogue's lists), it passes every broadcast to each live TKXListTree, first
// made first. A tree that another tree's handler frees is skipped; one tree's failure does not
// keep the others from hearing the change.
//
// Thread rules: main thread only.

#include "catalogue/KXNotifications.h"

#include <vector>

class TKXListTree;

class TKXListTreeNotificationList : public TKXDBControlsNotificator
{
public:
    void Add(TKXListTree* tree);
    void Remove(TKXListTree* tree);
    const std::vector<TKXListTree*>& Trees() const { return FTrees; }

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    std::vector<TKXListTree*> FTrees;
};

TKXListTreeNotificationList& ListTreeNotificationList();
