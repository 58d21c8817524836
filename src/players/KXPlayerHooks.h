#pragma once
// One player for every writer of files: the file operator's run services and the plug-ins'
// pause and resume requests all reach the document's TKXPlayer (the tag-write run asks the
// document for it directly).
//
// Thread rules: main thread; the player must outlive what is wired to it.

#include "filework/KXFileOperator.h"

class TKXHostRequestHandler;
class TKXPlayer;

// Fills the player's part of a file operator's services.
void WirePlayer(TFileOperatorServices& services, TKXPlayer& player);
// A plug-in's pause names the item by its roItemID (0: whatever plays).
void WirePlayer(TKXHostRequestHandler& handler, TKXPlayer& player);
