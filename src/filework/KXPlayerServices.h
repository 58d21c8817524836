#pragma once
// What the update runs and the file operator need of the catalogue-side player: the item now
// playing and the hard pause around a write of its file. The player subsystem derives its
// player from this; a document without a player passes none.
//
// Thread rules: main thread only (workers reach it through a blocking queued call).

#include "items/KXItemRecord.h"

class TKXPlayerServices
{
public:
    virtual ~TKXPlayerServices() = default;
    // The catalogue item now playing, or nil.
    virtual TDBFieldID NowPlayningID() const = 0;
    // With no hard pause active and itemID nil or the item now playing: remembers position and
    // state, stops and counts the pause; otherwise nothing. The file is closed on return.
    virtual void DoHardPause(TDBFieldID itemID) = 0;
    // Ends one hard pause; the last one restores the remembered state and position.
    virtual void DoHardUnPause() = 0;
};
