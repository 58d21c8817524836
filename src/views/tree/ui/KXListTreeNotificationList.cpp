/*
 * Relays a catalogue broadcast to the registered trees, which form a list without duplicates in
 * the order they were added.
 */
#include "views/tree/ui/KXListTreeNotificationList.h"

#include "views/tree/ui/KXListTree.h"

#include <algorithm>

void TKXListTreeNotificationList::Add(TKXListTree* tree)
{
    if (std::find(FTrees.begin(), FTrees.end(), tree) == FTrees.end())
        FTrees.push_back(tree);
}

void TKXListTreeNotificationList::Remove(TKXListTree* tree)
{
    std::erase(FTrees, tree);
}

void TKXListTreeNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // A handler may add or remove trees, so the loop walks a copy; a tree added meanwhile misses
    // this broadcast.
    const std::vector<TKXListTree*> trees = FTrees;
    for (TKXListTree* tree : trees) {
        if (std::find(FTrees.begin(), FTrees.end(), tree) == FTrees.end())
            continue;
        try {
            tree->KXDBNotify(dataBase, reason, data1, data2);
        } catch (...) {
        }
    }
}

TKXListTreeNotificationList& ListTreeNotificationList()
{
    static TKXListTreeNotificationList list;
    return list;
}
