/*
 * Ties the pause and resume hooks of file writers to one player through lambdas that hold it by
 * reference.
 */
#include "players/KXPlayerHooks.h"

#include "filework/KXExportDataTools.h"
#include "filework/KXHostRequestHandler.h"
#include "players/KXPlayer.h"

void WirePlayer(TFileOperatorServices& services, TKXPlayer& player)
{
    services.NowPlayningID = [&player] { return player.NowPlayningID(); };
    services.DoHardPause = [&player](TDBFieldID id) { player.DoHardPause(id); };
    services.DoHardUnPause = [&player] { player.DoHardUnPause(); };
}

void WirePlayer(TKXHostRequestHandler& handler, TKXPlayer& player)
{
    handler.OnPausePlayer = [&player](uint32_t itemID) {
        // Zero becomes a null ID, which DoHardPause does not compare with the current track.
        if (itemID == 0) {
            player.DoHardPause(nullptr);
            return;
        }
        // Only the item now playing is paused for; another item's write leaves the player be.
        const TDBFieldID playing = player.NowPlayningID();
        if (playing && KXExportItemID(playing) == itemID)
            player.DoHardPause(playing);
    };
    // Does nothing if no pause was taken, so a resume may follow a pause that was ignored.
    handler.OnResumePlayer = [&player] { player.DoHardUnPause(); };
}
