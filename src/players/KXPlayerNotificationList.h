#pragma once
// The notification list of the catalogue-side players: passes every catalogue broadcast to
// each live TKXPlayer, in the order they were made. The program's start creates it (by the
// first call) right after registering the drivers; it lives until the process ends.
//
// Thread rules: main thread only.

#include "catalogue/KXNotifications.h"

#include <vector>

class TKXPlayer;

class TKXPlayerNotificationList : public TKXDBControlsNotificator
{
public:
    void Register(TKXPlayer* player);
    void Unregister(TKXPlayer* player);
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    std::vector<TKXPlayer*> FPlayers;
};

TKXPlayerNotificationList& PlayerNotifications();
