#pragma once
// The main window: menus, toolbars, the page tabs of catalogue lists and the status bar over
// the program's shared data. Coming up, in this order: the media keys, the first-run
// defaults, the catalogue's question handler and the plug-ins' request handler, the plug-ins,
// the settings, the catalogue file, at least one page tab, and showing itself (or only the
// tray icon); a fade-in then closes the splash window and checks the player. Going down:
// hot keys released, settings written, helpers freed.
//
// Each page tab holds a slot widget (ListSlot) that a catalogue list fills; the first page
// has the trees of the visible tree pages beside its list (hidden while there is none). The
// tabs, their lists' states and the trees' selections are kept with the catalogue file (the
// main window's block, KXMainBlock.h), the toolbars' places in the registry.
//
// Thread rules: main thread only.

#include "mainwindow/KXCatalogueCommands.h"
#include "mainwindow/KXMainBlock.h"
#include "mainwindow/KXMainSettings.h"
#include "mainwindow/KXReceivedCommands.h"
#include "mainwindow/KXStartDecisions.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QIODevice;
class QLabel;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class TKXDockSwitches;
class TKXFilterCommands;
class TKXFinder;
class TCustomDBPlayList;
class TKXList;
class TKXMainMenuCommands;
class TKXMainMenus;
class TKXQuickFind;
class TKXQuickFindBox;
class TKXWheelRedirect;
class TTBXMDILikeHandler;
class TKXListTree;
class TKXHostRequestHandler;
class TKXMainData;
class TKXAddRunQueue;
class TKXRunResults;
class TKXDBEar;
class TKXEditCommands;
class TMenuHost;
class TKXWidgetHostWindows;
class TNotificationHost;

struct TKXStartOptions
{
    QString CommandLinePath;
    bool StartedInTray = false;
    IKXGlobalHotKeys* HotKeys = nullptr; // nullptr: the desktop offers no global keys
    // The silent online check for a new version; not set: no check is made.
    std::function<void()> StartUpdateCheck;
};

class TKorvexMain : public QMainWindow, public IKXCommandTarget
{
    Q_OBJECT
public:
    TKorvexMain(TKXMainData& data, TKXStartOptions options);
    ~TKorvexMain() override;

    // The creation handler: everything from the hot keys to showing the window.
    void FormCreate();

    TKXMainData& MainData() { return FData; }
    const TKXMainSettings& Settings() const { return FSettings; }
    QString DBFileName() const { return FCommands->FDBFileName; }
    TKXCatalogueCommands& Commands() { return *FCommands; }
    TKXAddRunQueue& AddRuns() { return *FAddRuns; }
    // The exit command: closes the program even when closing would only hide it to the tray.
    void Exit();
    bool FadeFinished() const { return FFadeDone; }
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    QTabWidget* BTabs() const { return FTabs; }
    // The page tab's slot that its catalogue list fills.
    QWidget* ListSlot(int tabIndex) const;
    // The catalogue list of a page tab.
    TKXList* PageList(int tabIndex) const;
    int AddPage(const QString& caption = QString());
    // Closes a tab; the only tab is reset to an empty one instead.
    void ClosePage(int index);

    // --- page tabs kept with the catalogue file (KXPageTabs.cpp) ---
    TKXTabState SaveTabsState();
    // Replaces the tabs by the stored ones; false, with the tabs unchanged, when none are stored.
    bool LoadTabsState(TKXTabState& state);
    // A new active tab that shows the play list; its index.
    int ShowPlayListInNewTab(TCustomDBPlayList& playList);
    void MovePage(int from, int to);
    void RenamePage(int index, const QString& caption);
    void SetPageLocked(int index, bool locked);
    // Closes the tabs whose lists show one of the play lists; the only tab is reset instead.
    void ClosePagesShowing(const std::vector<TCustomDBPlayList*>& playLists);
    // The first page's trees beside its list; nil while there is none.
    TKXListTree* TreePane() const;
    // The status bar's indicator of update runs sent to the background is on.
    bool BackgroundIndicatorRuns() const;

    void LoadConfig();
    void SaveConfig();

    // The list of the active page tab, and the focused catalogue list (nil for other controls).
    TKXList* KXMainList() const;
    TKXList* ActiveList() const;
    TKXQuickFind& QuickFinder() const { return *FQuickFind; }
    TKXQuickFindBox* QuickFindBox() const { return FQuickFindBox; }
    TKXFilterCommands& FilterCommands() const { return *FFilterCommands; }
    TKXMainMenuCommands& MenuCommands() const { return *FMenuCommands; }
    TKXMainMenus* MainMenus() const { return FMenus; }
    TKXDockSwitches* DockSwitches() const { return FDockSwitches; }
    TTBXMDILikeHandler* MDILike() const { return FMDILike; }
    // Ctrl+T: the tree beside the list of the first page is shown or hidden.
    void ToggleTree();
    // The picture behind the window's panes; empty: none.
    void LoadBackGround(const QString& fileName);

    // IKXCommandTarget
    TKXDataBase* DataBase() override;
    bool FileExists(const QString& path) override;
    void LoadTreeFile(const QString& path) override;
    void OpenCatalogue(const QString& path) override;
    void StartAddPath(const QString& path) override;
    void FindSameInDB(TDBFieldID, TFields) override {}
    int TreePageCount() override;
    void FindInTreePage(TDBFieldID, int) override {}
    QStringList VisibleTreePageNames() override;
    void SendToAimpHelper(uint32_t dataCode, const QByteArray& data) override;
    void DoRestoreApp() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildCommands();
    // The popups of lists, trees and tabs, the edit and file commands and their toolbars.
    void InstallCommands();
    void BuildMenus();
    void BuildToolBars();
    void BuildCentral();
    void BuildStatusBar();
    void InitDataAndLoad();
    void LoadCatalogue();
    void ShowWholeCatalogue(TKXList& list);
    // The list plays, stops and seeks through the window's player and shows its now-playing row.
    void ConnectToPlayer(TKXList& list);
    QWidget* TreesBeside(TKXList* list, QWidget* parent);
    void ShowAtEnd();
    void ShowTimerTimer();
    void UpdateStatus();
    void UpdateCaption();
    void UpdateRecentMenu();
    void DBNotify(uint32_t reason);
    // The page tabs' and trees' part of the notifications (KXPageTabs.cpp).
    void PageTabsNotify(uint32_t reason, void* data1);
    // What the tabs must hear before their lists do.
    void PageTabsHearFirst(uint32_t reason, void* data1);
    void InstallPageList(TKXList& list);
    // Rows dragged onto the tab strip go into the tab's list, or a new tab's.
    void AcceptDropsOnTabs();
    Qt::DropAction TabDropAction(const class QDropEvent& event) const;
    bool TabStripDragEvent(QEvent* event);
    void FollowTreePages();
    void ShowPageTitle(TKXList& list);
    void WriteMainBlock(QIODevice& stream);
    void ReadMainBlock(QIODevice& stream);
    void ApplyTreeSelectionStates();
    // Host requests, timers and stored view settings (KXMainEvents.cpp).
    void WireHostRequests();
    void StartMainTimer();
    void MainTimerTick();
    void ApplyStoredTreePage();
    void ApplyVolumeMode();
    int StoredVolumeMode() const;
    // The catalogue-wide items of the "База данных" menu (KXCatalogueMenu.cpp).
    void AddCatalogueCommands(QMenu& file, QAction* before);
    void ShowFlagged();
    void StartBackgroundIndicator();
    void StopBackgroundIndicator();
    void UpdateBackgroundTasksIndicator();
    void Record(const QString& line);
    QAction* NewAction(const QString& icon, const QString& text, bool enabled = true);

    TKXMainData& FData;
    TKXStartOptions FOptions;
    TKXMainSettings FSettings;
    TKXMediaHotKeys FHotKeys;
    std::unique_ptr<TKXFinder> Finder;
    std::unique_ptr<TKXQuickFind> FQuickFind;
    std::unique_ptr<TKXFilterCommands> FFilterCommands;
    std::unique_ptr<TKXMainMenuCommands> FMenuCommands;
    TKXMainMenus* FMenus = nullptr;
    TKXQuickFindBox* FQuickFindBox = nullptr;
    TKXDockSwitches* FDockSwitches = nullptr;
    TTBXMDILikeHandler* FMDILike = nullptr;
    TKXWheelRedirect* FWheelRedirect = nullptr;
    std::unique_ptr<TKXWidgetHostWindows> FHostWindows;
    std::unique_ptr<TKXHostRequestHandler> FHostHandler;
    std::unique_ptr<TNotificationHost> FNotifyDlg;
    std::unique_ptr<TKXCatalogueCommands> FCommands;
    std::unique_ptr<TKXDBEar> FEar;
    std::unique_ptr<class TKXEarlyNotifications> FEarlyEar;
    std::unique_ptr<TKXAddRunQueue> FAddRuns;
    std::unique_ptr<TKXRunResults> FRunResults;
    TKXMainBlock FBlock;
    QTimer* FIdleTimer = nullptr;
    bool FExitRequested = false;
    Qt::HANDLE FMainThread = nullptr;
    bool IsFirstShow = true;
    bool FFadeDone = false;
    bool FOpacitySupported = true;
    int FAlphaBlendValue = 0; // the fade's opacity, 0 to 255
    QTimer* FShowTimer = nullptr;
    QTabWidget* FTabs = nullptr;
    QPointer<TKXListTree> FTreePane;
    bool FStoredTreePageApplied = false;
    QTimer* FMainTimer = nullptr;
    class QToolButton* FUpdateStatus = nullptr;
    QTimer* FUpdaterTimer = nullptr;
    int FUpdatersListen = 0;
    int FUpdateFrame = 0;
    QLineEdit* FindEdit = nullptr;
    QLabel* FStatusText = nullptr;
    QSystemTrayIcon* FTrayIcon = nullptr;
    QMenu* FRecentMenu = nullptr;
    TMenuHost* FMenuHost = nullptr;
    TKXEditCommands* FEditCommands = nullptr;

    QAction *aDBNew = nullptr, *aDBLoad = nullptr, *aDBSave = nullptr, *aDBSaveAs = nullptr, *aExit = nullptr;
    QAction *DBAutoSave = nullptr, *DBAutoSaveAllTime = nullptr, *ZpBackground = nullptr;
    QAction *aNewTab = nullptr, *aCloseTab = nullptr;
    QAction *aPlayPause = nullptr, *aStop = nullptr, *aNext = nullptr, *aPrev = nullptr;
    QAction *VolumePlayer = nullptr, *VolumeGlobal = nullptr;
};
