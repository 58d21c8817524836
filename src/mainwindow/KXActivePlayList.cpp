/*
 * Finds the player's play list among the tabs by comparing pointers, so another list with equal
 * contents does not match, and adds a page only after the whole search has failed.
 */
#include "mainwindow/KXActivePlayList.h"

#include "catalogue/KXPlayLists.h"
#include "players/KXPlayer.h"
#include "views/list/KXList.h"

bool CanShowActivePlayList(const TKXPlayer& player)
{
    const TCustomDBPlayList* playing = player.PlayList();
    return playing && playing->Count() > 0;
}

bool ShowActivePlayList(TKXPlayer& player, const TKXPageTabs& tabs)
{
    // Calling an unset std::function throws, so all four callbacks are tested before the first is
    // used.
    if (!CanShowActivePlayList(player) || !tabs.Count || !tabs.List || !tabs.Activate || !tabs.AddPage)
        return false;
    TCustomDBPlayList* playing = player.PlayList();
    for (int tab = 0; tab < tabs.Count(); ++tab) {
        TKXList* list = tabs.List(tab);
        if (list && list->Data() == playing) {
            tabs.Activate(tab);
            list->ScrolToNowPlayning(true);
            return true;
        }
    }
    const int tab = tabs.AddPage();
    tabs.Activate(tab);
    TKXList* list = tabs.List(tab);
    if (!list)
        return false;
    // A new page that already shows this play list is not filled a second time.
    if (list->Data() != playing)
        list->SetItems(playing->List, kxlkPlayList, playing, playing->Name(), true, TCustomDBPlayList::DefaultImageIndex);
    list->ScrolToNowPlayning(true);
    return true;
}
