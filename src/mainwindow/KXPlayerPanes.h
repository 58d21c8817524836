#pragma once
// The panes of the main window around its lists: the player bar with the now-playing marquee,
// the right dock "InfoBar", the left dock "Структура списка" and the bottom panel with the
// play lists, the active list, the history, the explorer, the lyrics, the equaliser and the
// spectrum. The info bar and the lyrics follow the item focused in the active list
// (LirMonitorItem), and the plug-ins are told of it. They follow the document's broadcasts
// (the playing item, changed fields, another driver) on the main thread only; broadcasts
// raised on another thread are dropped.
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"
#include "mainwindow/KXActivePlayList.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class TCustomVolumeControl;
class TKXBottomPanel;
class TKXDBEar;
class TKXExplorerPage;
class TKXInfoBar;
class TKXList;
class TKXMainBackground;
class TKXMainData;
class TKXPlayerBar;
class TKXPlayListsPage;
class TKXStructureDock;
class TKXTreeView;
class TListVTree;
class KXBuiltInPlayer;

class TKXPlayerPanes : public QObject
{
    Q_OBJECT
public:
    TKXPlayerPanes(QMainWindow& window, TKXMainData& data, std::unique_ptr<TCustomVolumeControl> volume = {});
    ~TKXPlayerPanes() override;

    TKXPlayerBar& PlayerBar() { return *FBar; }
    TKXBottomPanel& BottomPanel() { return *FPanel; }
    TKXInfoBar& InfoBar() { return *FInfoBar; }
    TKXStructureDock& StructDock() { return *FStructure; }
    TKXPlayListsPage& PlayListsPage() { return *FPlayLists; }
    TKXList& ActivePLList() { return *FActiveList; }
    TKXList& PlayHistory() { return *FHistory; }
    TKXExplorerPage& ExplorerPage() { return *FExplorer; }
    TKXMainBackground& Background() { return *FBackground; }
    // The spectrum's background from the window's picture under the "FFT" page.
    void SpectrumResize();
    // The built-in player while it is the selected driver, else nil.
    KXBuiltInPlayer* BuiltInPlayer() const;
    void KXDB_Notify(uint32_t reason, void* data1, void* data2);

    // The followed item: the lyrics page and the info bar show it, the plug-ins hear of it.
    TDBFieldID LirMonitorItem() const;
    void SetLirMonitorItem(TDBFieldID id);
    // The list's focus moves are followed while it is the active list.
    void FollowList(TKXList& list);
    // Another list became the active one: its focused item is followed.
    void FollowActiveList();
    // The plug-ins are told of the item focused in the active list or tree (nil: none).
    std::function<void(TDBFieldID focused)> OnItemFocused;
    // The active list of the window (the page tab's list); commands of the info bar act on it.
    std::function<TKXList*()> MainList;
    // The window's page tabs, for showing the active play list.
    TKXPageTabs Tabs;
    // "Показать активный список воспроизведения" (F9, and the now-playing toolbar's button).
    QAction* aShowActivePlaylist() const { return FShowActive; }
    bool CanShowActivePlaylist() const;
    void ShowActivePlaylist();
    // The tree of tree pages beside the first page tab's list (nil: none).
    TListVTree* MainTrees() const;
    // The info bar's page links, built again from the main tree's pages.
    void RebuildFindInTreeLinks();

private:
    void BuildBottomPages();
    void BuildDocks();
    void BuildShowActivePlaylist();
    void BuildBackground();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ListFocusChanged(TKXList& list);
    // A tree's focus moves are followed while it has the keyboard focus.
    void FollowTree(TKXTreeView& tree);
    // The active control reports its focused item: the plug-ins hear of it, the panes follow it.
    void FocusReported(TDBFieldID focused);
    void FindInTreePage(TDBFieldID item, int pageTab);
    static TListVTree* TreesBesideList(TKXList& list);
    void OpenFileOf(TDBFieldID item);
    // The bottom panel's lists play through the document's player and mark its playing row.
    void ConnectToPlayer(TKXList& list);
    void RefreshActiveList();
    void RefreshHistory();

    QMainWindow& FWindow;
    TKXMainData& FData;
    TKXPlayerBar* FBar = nullptr;
    TKXBottomPanel* FPanel = nullptr;
    TKXInfoBar* FInfoBar = nullptr;
    TKXStructureDock* FStructure = nullptr;
    TKXPlayListsPage* FPlayLists = nullptr;
    TKXList* FActiveList = nullptr;
    TKXList* FHistory = nullptr;
    TKXExplorerPage* FExplorer = nullptr;
    QAction* FShowActive = nullptr;
    QAction* FSpectrumBackground = nullptr; // the window's "ZpBackground" setting
    TKXMainBackground* FBackground = nullptr;
    std::unique_ptr<TKXDBEar> FEar;
};

// Builds the panes into the window; they live as long as it does.
TKXPlayerPanes* InstallPlayerPanes(QMainWindow& window, TKXMainData& data);
