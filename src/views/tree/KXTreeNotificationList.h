#pragma once
// The notification list of the stand-alone catalogue trees: the program creates one at start
// (after the catalogue's own lists, so its trees hear a change before them) and gives it to
// every TKXTree it makes; it passes each broadcast on to its trees, first registered first.
//
// Thread rules: main thread only.

#include "catalogue/KXNotifications.h"

#include <vector>

class TKXTree;

class TKXTreeNotificationList : public TKXDBControlsNotificator
{
public:
    TKXTreeNotificationList() = default;
    ~TKXTreeNotificationList() override = default;

    void Add(TKXTree* tree);
    void Remove(TKXTree* tree);
    int Count() const { return int(FTrees.size()); }

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    std::vector<TKXTree*> FTrees;
};
