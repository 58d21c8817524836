/*
 * Passes each catalogue notification to the registered players, in the order they registered.
 */
#include "players/KXPlayerNotificationList.h"

#include "players/KXPlayer.h"

#include <algorithm>

void TKXPlayerNotificationList::Register(TKXPlayer* player)
{
    FPlayers.push_back(player);
}

void TKXPlayerNotificationList::Unregister(TKXPlayer* player)
{
    FPlayers.erase(std::remove(FPlayers.begin(), FPlayers.end(), player), FPlayers.end());
}

void TKXPlayerNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    const std::vector<TKXPlayer*> players = FPlayers; // a player may go during the call
    for (TKXPlayer* player : players) {
        // A player that left during the broadcast is still in the copy, so its pointer is looked
        // up before it is used; one that joined meanwhile hears only the next broadcast.
        if (std::find(FPlayers.begin(), FPlayers.end(), player) == FPlayers.end())
            continue;
        try {
            player->DBNotify(dataBase, reason, data1, data2);
        } catch (...) {
            // one listener's failure never stops the broadcast
        }
    }
}

TKXPlayerNotificationList& PlayerNotifications()
{
    static TKXPlayerNotificationList list;
    return list;
}
