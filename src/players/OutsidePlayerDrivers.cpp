#include "players/OutsidePlayerDrivers.h"

#include "platform/RegistryHive.h"
#include "players/AIMPPlayer.h"
#include "players/PlayersList.h"
#include "players/WinampPlayer.h"

void RegisterOutsidePlayerDrivers()
{
    // The drivers write the registry when the list frees them at exit: the hive is made first
    // so that it is still there then.
    TRegistryHive::Default();
    auto winamp = std::make_unique<TWinampPlaer>();
    auto aimp = std::make_unique<TAIMPPlayer>();
    PlayersList().Add(std::move(winamp));
    PlayersList().Add(std::move(aimp));
}
