/*
 * Copies IDs in order while a hash set refuses repeats: 7, 3, 7 gives 7, 3.
 */
#include "filework/ui/KXUniqueIDs.h"

#include <unordered_set>

TDBFieldIDList WithoutDuplicates(const TDBFieldIDList& ids)
{
    std::unordered_set<TDBFieldID> seen;
    TDBFieldIDList unique;
    unique.reserve(ids.size());
    for (TDBFieldID id : ids)
        if (seen.insert(id).second)
            unique.push_back(id);
    return unique;
}
