#pragma once
// "Показать активный список воспроизведения": the page tab whose list shows the player's
// current play list is activated (the first such tab), or a new tab is made to show it; either
// way its list is scrolled to the playing row, centred. Nothing when the player has no play
// list with entries.
//
// Thread rules: main thread only.

#include <functional>

class TKXList;
class TKXPlayer;

// The main window's page tabs as the command needs them.
struct TKXPageTabs
{
    std::function<int()> Count;
    std::function<TKXList*(int tab)> List;
    std::function<void(int tab)> Activate;
    std::function<int()> AddPage; // the new tab's index
};

bool CanShowActivePlayList(const TKXPlayer& player);
// False when there was nothing to show.
bool ShowActivePlayList(TKXPlayer& player, const TKXPageTabs& tabs);
