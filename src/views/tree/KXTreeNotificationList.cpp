#include "views/tree/KXTreeNotificationList.h"

#include "views/tree/KXTree.h"

#include <algorithm>

void TKXTreeNotificationList::Add(TKXTree* tree)
{
    if (std::find(FTrees.begin(), FTrees.end(), tree) == FTrees.end())
        FTrees.push_back(tree);
}

void TKXTreeNotificationList::Remove(TKXTree* tree)
{
    std::erase(FTrees, tree);
}

void TKXTreeNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // A tree freed by another tree's handler is no longer in the list when its turn comes.
    const std::vector<TKXTree*> trees = FTrees;
    for (TKXTree* tree : trees) {
        if (std::find(FTrees.begin(), FTrees.end(), tree) == FTrees.end())
            continue;
        try {
            tree->KXDBNotify(dataBase, reason, data1, data2);
        } catch (...) {
            // One tree's failure does not keep the others from hearing the change.
        }
    }
}
