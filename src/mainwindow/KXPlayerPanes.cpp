/*
 * Builds the panes around the main window's lists and keeps them in step with the player and the
 * document. Focus changes in lists and trees run through FocusReported, which tells the plug-ins
 * and then hands the item to the lyrics page and the info bar. Document broadcasts arrive through
 * the ear in KXDB_Notify, which refreshes just the panes a given reason touches. The window
 * assigns MainList, Tabs and OnItemFocused from outside, so they are tested before use.
 */
#include "mainwindow/KXPlayerPanes.h"

#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "filework/ui/MoveCopyDlg.h"
#include "mainwindow/KXBottomPanel.h"
#include "mainwindow/KXEqualizerPage.h"
#include "mainwindow/KXExplorerPage.h"
#include "controls/KXIconTheme.h"
#include "controls/XPImageList.h"
#include "mainwindow/KXFindInTreeLinks.h"
#include "mainwindow/KXInfoBar.h"
#include "mainwindow/KXLyricsPage.h"
#include "mainwindow/KXMainBackground.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXPlayerBar.h"
#include "mainwindow/KXPlayListsPage.h"
#include "mainwindow/KXSpectrumPage.h"
#include "mainwindow/KXStructureDock.h"
#include "mainwindow/KXWindowBackground.h"
#include "platform/DriveTable.h"
#include "players/KXPlayer.h"
#include "players/LibZPlayPlayer.h"
#include "players/volume/VolumeControl.h"
#include "util/BroxShellUtils.h"
#include "util/KXQuestions.h"
#include "views/document/KXDBEar.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QToolBar>

namespace {

const QString HistoryTitle = QStringLiteral("История воспроизведения");

} // namespace

TKXPlayerPanes::TKXPlayerPanes(QMainWindow& window, TKXMainData& data, std::unique_ptr<TCustomVolumeControl> volume)
    : QObject(&window), FWindow(window), FData(data)
{
    setObjectName(QStringLiteral("PlayerPanes"));
    // The bar comes first because BuildShowActivePlaylist puts its action into the bar's toolbar;
    // the panel must likewise exist before the pages and the background that use it.
    FBar = new TKXPlayerBar(window, data, std::move(volume));
    // The panel gets a function, not a pointer, because the built-in player comes and goes with
    // the selected driver.
    FPanel = new TKXBottomPanel(data.KXDataSet().DataBase(), [this] { return BuiltInPlayer(); }, &window);
    window.addDockWidget(Qt::BottomDockWidgetArea, FPanel);
    BuildBottomPages();
    BuildDocks();
    BuildShowActivePlaylist();
    BuildBackground();
    // The ear is made after the panes, since its handler uses the bar, the panel, the play lists
    // and the info bar without nil checks.
    FEar = std::make_unique<TKXDBEar>();
    FEar->DataSet = &data.KXDataSet();
    FEar->OnNotify = [this](TKXDataBase*, uint32_t reason, void* data1, void* data2) { KXDB_Notify(reason, data1, data2); };
    RefreshActiveList();
    RefreshHistory();
    RebuildFindInTreeLinks();
}

void TKXPlayerPanes::BuildBottomPages()
{
    TKXDataSet& document = FData.KXDataSet();
    FPlayLists = new TKXPlayListsPage(document, &FData.TreeImages(), FPanel);
    FActiveList = new TKXList(&document, FPanel);
    FActiveList->setObjectName(QStringLiteral("ActivePLList"));
    FHistory = new TKXList(&document, FPanel);
    FHistory->setObjectName(QStringLiteral("PlayHistory"));
    FHistory->SetWorkMode(wmPlayList);
    FExplorer = new TKXExplorerPage(FPanel);
    FExplorer->OnDropItems = [this](IKXControlWithDBItems& source, const QString& folder, TKXExplorerDropMode mode) {
        TKXFileWorkDocument work;
        work.DataBase = &FData.KXDataSet().DataBase();
        work.Player = &FData.Player();
        work.Document = &FData.KXDataSet();
        work.RenamePaterns = &FData.KXDataSet().RenamePaterns();
        // The folder arrives as a host path and is turned into the Windows form before it goes to
        // the dialog. Any drop mode other than edmMove opens the dialog as a copy.
        ShowMoveCopyDropDialog(work, source.GetSelectedItems(), TDriveTable::Current().ToWindowsPath(folder), true,
                               mode == TKXExplorerDropMode::edmMove ? kxMoveDlg : kxCopyDlg, &FWindow);
    };
    // The three lists share the document's player, so a row started in one replaces what another
    // had started.
    for (TKXList* list : {FPlayLists->PLList(), FActiveList, FHistory})
        ConnectToPlayer(*list);
    FPanel->AddPage(FPlayLists, QStringLiteral("view-media-playlist"), QStringLiteral("Плейлисты"), 0);
    FPanel->AddPage(FActiveList, QStringLiteral("media-playlist-play"), QStringLiteral("Активный список"), 1);
    FPanel->AddPage(FHistory, QStringLiteral("view-history"), QStringLiteral("История"), 2);
    FPanel->AddPage(FExplorer, QStringLiteral("system-file-manager"), QStringLiteral("Проводник"), 3);
    FollowTree(*FPlayLists->PLTree());
}

void TKXPlayerPanes::BuildDocks()
{
    TKXDataSet& document = FData.KXDataSet();
    FInfoBar = new TKXInfoBar(document.DataBase(), &FData.TreeImages(), &FWindow);
    FWindow.addDockWidget(Qt::RightDockWidgetArea, FInfoBar);
    FInfoBar->OnFindSame = [this](TDBFieldID item, TFields field) {
        // MainList is looked up on each call, because it may still be empty when the dock is built
        // and the active list changes with the page tab. Without a list the command does nothing.
        if (TKXList* list = MainList ? MainList() : nullptr)
            list->FindSameInDB(item, field);
    };
    FInfoBar->OnFindInTree = [this](TDBFieldID item, int tab) { FindInTreePage(item, tab); };
    FInfoBar->OnOpenFile = [this](TDBFieldID item) { OpenFileOf(item); };
    FInfoBar->OnVisibilityChanged = [this] { RebuildFindInTreeLinks(); };

    // The dock also asks for the active list when it needs it, and has to accept nil.
    FStructure = new TKXStructureDock(document, &FData.TreeImages(), [this] { return MainList ? MainList() : nullptr; },
                                      &FWindow);
    FWindow.addDockWidget(Qt::LeftDockWidgetArea, FStructure);
    FStructure->hide();
}

void TKXPlayerPanes::BuildShowActivePlaylist()
{
    FShowActive = new QAction(ThemeIcon(QStringLiteral("media-playlist-play")),
                              QStringLiteral("Показать активный список воспроизведения"), &FWindow);
    FShowActive->setObjectName(QStringLiteral("aShowActivePlaylist"));
    FShowActive->setShortcut(QKeySequence(Qt::Key_F9));
    // The application-wide context lets F9 work from other windows of the program too, not just
    // while this one has the focus.
    FShowActive->setShortcutContext(Qt::ApplicationShortcut);
    FShowActive->setToolTip(QStringLiteral("Сейчас играет: показать активный список воспроизведения (F9)"));
    FShowActive->setEnabled(CanShowActivePlaylist());
    connect(FShowActive, &QAction::triggered, this, &TKXPlayerPanes::ShowActivePlaylist);
    FWindow.addAction(FShowActive);
    QToolBar* nowPlaying = FBar->NowPlayingToolbar();
    // value(0) gives nil for an empty toolbar, and insertAction then appends; otherwise the button
    // lands before the first action.
    nowPlaying->insertAction(nowPlaying->actions().value(0), FShowActive);
}

void TKXPlayerPanes::BuildBackground()
{
    FBackground = new TKXMainBackground(FWindow);
    // Runs when the picture has loaded: the spectrum needs its piece cut again, and the equaliser
    // panel is refreshed with it.
    FBackground->OnLoaded = [this] {
        SpectrumResize();
        FPanel->EqualizerPage()->UpdateEqualizerPanel();
    };
    // The setting is searched for once, by object name, so the window must have created it before
    // the panes. If it is not found, the spectrum menu gets no entry and SpectrumResize treats the
    // setting as off.
    FSpectrumBackground = FWindow.findChild<QAction*>(QStringLiteral("ZpBackground"));
    if (FSpectrumBackground) {
        FPanel->SpectrumPage()->SpectrumPopUp()->addSeparator();
        FPanel->SpectrumPage()->SpectrumPopUp()->addAction(FSpectrumBackground);
        connect(FSpectrumBackground, &QAction::toggled, this, &TKXPlayerPanes::SpectrumResize);
    }
    FPanel->SpectrumPage()->installEventFilter(this);
}

TKXPlayerPanes::~TKXPlayerPanes() = default;

KXBuiltInPlayer* TKXPlayerPanes::BuiltInPlayer() const
{
    // The cast gives nil both for no driver at all and for a driver of another type, so one test
    // covers the two cases.
    auto* driver = dynamic_cast<TLibZPlayPlayer*>(FData.Player().Control());
    return driver ? &driver->Core() : nullptr;
}

// The lyrics page holds the followed item; the panes keep no copy that could drift from it.
TDBFieldID TKXPlayerPanes::LirMonitorItem() const { return FPanel->LyricsPage()->LirMonitorItem(); }

void TKXPlayerPanes::SetLirMonitorItem(TDBFieldID id)
{
    // Sets the item without comparing it with the old one and without calling OnItemFocused.
    // KXDB_Notify relies on this to show a changed item again.
    FPanel->LyricsPage()->SetLirMonitorItem(id);
    FInfoBar->SetItem(id);
}

void TKXPlayerPanes::FollowList(TKXList& list)
{
    // A focus moved to a row; the focus lost on the way to a new filling waits for the list's
    // change that follows it.
    connect(list.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, &list](const QModelIndex& current) {
                if (current.isValid())
                    ListFocusChanged(list);
            });
    // The trees beside the list fill it; their focus is followed too, once they are made.
    QTimer::singleShot(0, this, [this, list = QPointer<TKXList>(&list)] {
        if (TListVTree* trees = list ? TreesBesideList(*list) : nullptr)
            for (TKXTreeView* tree : trees->findChildren<TKXTreeView*>())
                FollowTree(*tree);
    });
    // The earlier OnChange handler is kept and called first, so following a list does not cut off
    // whoever was listening before.
    TKXList::TOnChange previous = std::move(list.OnChange);
    list.OnChange = [this, previous](TKXList* sender, const QModelIndex& row) {
        if (previous)
            previous(sender, row);
        ListFocusChanged(*sender);
    };
}

void TKXPlayerPanes::FollowTree(TKXTreeView& tree)
{
    connect(tree.selectionModel(), &QItemSelectionModel::currentChanged, this, [this, &tree] {
        // A tree's current row can also move from code, for example when FindInTreePage searches
        // in it; without the keyboard focus such a move is not followed.
        if (tree.hasFocus())
            FocusReported(tree.GetFocusedID());
    });
}

void TKXPlayerPanes::FocusReported(TDBFieldID focused)
{
    // One move can be reported twice, by the selection model and by OnChange; the second report
    // carries the same id and stops here, so the plug-ins hear of it once.
    if (focused == LirMonitorItem())
        return;
    // The plug-ins are called before the followed item changes, so during the call
    // LirMonitorItem() still returns the previous item.
    if (OnItemFocused)
        OnItemFocused(focused);
    SetLirMonitorItem(focused);
}

void TKXPlayerPanes::FollowActiveList()
{
    if (TKXList* list = MainList ? MainList() : nullptr)
        ListFocusChanged(*list);
}

void TKXPlayerPanes::ListFocusChanged(TKXList& list)
{
    // An empty list keeps the followed item until another control reports a focus.
    if (!list.isVisible() || list.GetItemsCount() == 0)
        return;
    // A list counts as active when it has the keyboard focus or is the page tab's current list.
    // The bottom panel's lists can therefore be followed only while they are focused.
    const bool active = list.hasFocus() || (MainList && MainList() == &list);
    if (!active)
        return;
    FocusReported(list.GetFocusedID());
}

void TKXPlayerPanes::SpectrumResize()
{
    TKXSpectrumPage& page = *FPanel->SpectrumPage();
    // The page's rectangle in window coordinates selects the part of the picture lying beneath it.
    // A 300 by 80 page placed at (10, 400) in the window gives the area (10, 400, 300, 80).
    const QRect area(page.mapTo(&FWindow, QPoint(0, 0)), page.size());
    page.SetBackground(SpectrumBackground(FBackground->Picture(), area),
                       FSpectrumBackground && FSpectrumBackground->isChecked());
}

bool TKXPlayerPanes::eventFilter(QObject* watched, QEvent* event)
{
    // A new size changes the area, so the piece is cut again. The event is still passed on, and
    // the page handles its own resize as usual.
    if (watched == FPanel->SpectrumPage() && event->type() == QEvent::Resize)
        SpectrumResize();
    return QObject::eventFilter(watched, event);
}

bool TKXPlayerPanes::CanShowActivePlaylist() const { return CanShowActivePlayList(FData.Player()); }

void TKXPlayerPanes::ShowActivePlaylist() { ShowActivePlayList(FData.Player(), Tabs); }

void TKXPlayerPanes::RebuildFindInTreeLinks()
{
    TKXTreePagesList& pages = FData.KXDataSet().TreePagesList();
    FInfoBar->SetFindInTreeLinks(FindInTreeLinks(pages, pages.VisibleList()));
}

TListVTree* TKXPlayerPanes::TreesBesideList(TKXList& list)
{
    // The page tab's slot holds the list and, on the first page, the tree of tree pages.
    for (QWidget* parent = list.parentWidget(); parent; parent = parent->parentWidget())
        if (parent->objectName() == QStringLiteral("ListSlot"))
            return parent->findChild<TListVTree*>();
    return nullptr;
}

TListVTree* TKXPlayerPanes::MainTrees() const
{
    if (!Tabs.Count || !Tabs.List)
        return nullptr;
    // Tabs are tried in order and the first one with trees wins; tabs without a list are skipped.
    for (int tab = 0; tab < Tabs.Count(); ++tab)
        if (TKXList* list = Tabs.List(tab))
            if (TListVTree* trees = TreesBesideList(*list))
                return trees;
    return nullptr;
}

void TKXPlayerPanes::FindInTreePage(TDBFieldID item, int pageTab)
{
    TListVTree* trees = MainTrees();
    // The page index comes from a link that may be older than the current set of pages, so it is
    // checked against the count: with 4 pages, 0 to 3 pass and 4 is ignored.
    if (!trees || pageTab < 0 || pageTab >= trees->PageCount())
        return;
    trees->SetActivePage(pageTab);
    // A page whose tree is of another type is still brought to the front, but no item is searched
    // for in it.
    if (auto* tree = dynamic_cast<TKXTreeView*>(trees->GetPage(pageTab)->Tree))
        tree->FindItem(item);
}

void TKXPlayerPanes::OpenFileOf(TDBFieldID item)
{
    TKXDataBase& dataBase = FData.KXDataSet().DataBase();
    TKXMultiQueryParam query;
    QString path;
    dataBase.GetRealFileName(item, query, path, &FWindow);
    // No file name for the item ends the command quietly, without a message.
    if (path.isEmpty())
        return;
    const QString host = TDriveTable::Current().ToHostPath(path);
    // A path that maps to no host path is treated like a missing file: the user is warned and the
    // item is marked as a broken link. A folder fails the isFile test as well.
    if (host.isEmpty() || !QFileInfo(host).isFile()) {
        TKXMessage message;
        message.Text = QStringLiteral("Файл не найден");
        message.Caption = QStringLiteral("Ошибка запуска проводника");
        message.Type = mtWarning;
        Questions().AskMessage(message);
        dataBase.SetBrokenLink(item, true);
        return;
    }
    ShowFileInExplorer(host);
}

void TKXPlayerPanes::ConnectToPlayer(TKXList& list)
{
    // The handlers hold a reference to the player, not to its driver, so they stay right after a
    // change of driver; the player must outlive the lists.
    TKXPlayer& player = FData.Player();
    list.CanUsePlayer = [&player] { return player.Control() && player.Control()->CanUsePlaer(); };
    list.PlayItems = [&player](const TDBFieldIDList& items, int index) { player.Play(items, index, nullptr); };
    list.PlayPlayList = [&player](TCustomDBPlayList* playList, int index) { player.Play(playList, index, nullptr); };
    // The entry is an index into the list being played, so it means nothing without one and the
    // call is then ignored.
    list.PlayPlayerIndex = [&player](int entry) {
        if (TCustomDBPlayList* playing = player.PlayList())
            player.Play(playing, entry, nullptr);
    };
    list.NowPlayingIndex = [&player] { return player.NowPlayningIDX(); };
    list.PlayerPlayList = [&player] { return player.PlayList(); };
}

void TKXPlayerPanes::RefreshActiveList()
{
    TCustomDBPlayList* playing = FData.Player().PlayList();
    if (!playing) {
        // With nothing to play from, the view is emptied and gets the general title back, so rows
        // of the former list do not linger.
        FActiveList->SetItems({}, kxlkPlayList, nullptr, QStringLiteral("Активный список"));
        return;
    }
    FActiveList->SetItems(playing->List, kxlkPlayList, playing, playing->Name(), true, playing->ImageIndex());
}

void TKXPlayerPanes::RefreshHistory()
{
    TCustomDBPlayList* history = FData.KXDataSet().DataBase().PlayHistory();
    // A database without a history gives an empty view under the same title.
    FHistory->SetItems(history ? history->List : TDBFieldIDList(), kxlkHistory, history, HistoryTitle, true);
}

void TKXPlayerPanes::KXDB_Notify(uint32_t reason, void* data1, void* data2)
{
    // Everything below touches widgets, which Qt allows on the main thread only. A dropped
    // broadcast is not queued for later.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    switch (reason) {
    // For this reason data2 is the item's id itself, not a pointer to a list.
    case kxnPlayerItemChanged: FBar->ShowNowPlaying(static_cast<TDBFieldID>(data2)); break;
    case kxnFieldsChanged:
    case kxnCoverCacheChanged:
        FBar->UpdateNowPlaying(false);
        // Setting the same item again makes the lyrics and the info bar take in the changed
        // fields. FocusReported would not do here, as it ignores an unchanged id. A changed cover
        // refreshes the marquee alone.
        if (reason == kxnFieldsChanged && LirMonitorItem())
            SetLirMonitorItem(LirMonitorItem());
        break;
    case kxnItemsDeleted:
        // data1 may be nil. The followed item is let go only if it is among the deleted ids;
        // otherwise the lyrics and the info bar would go on holding a deleted item.
        if (const auto* ids = static_cast<const TDBFieldIDList*>(data1); ids && LirMonitorItem())
            if (std::find(ids->begin(), ids->end(), LirMonitorItem()) != ids->end())
                SetLirMonitorItem(nullptr);
        FBar->UpdateNowPlaying(true);
        break;
    case kxnCleared:
    case kxnLoaded:
        // The followed item belongs to the former contents, so it is dropped before the panes are
        // filled again.
        SetLirMonitorItem(nullptr);
        FBar->UpdateNowPlaying(true);
        FPlayLists->Rebuild();
        RefreshActiveList();
        RefreshHistory();
        RebuildFindInTreeLinks();
        break;
    case kxnPlayerDriverChanged:
        FPanel->EqualizerPage()->UpdateEqualizerPanel();
        FBar->UpdateState();
        break;
    case kxnPlayerListReplaced:
    case kxnPlayerInternalList:
        RefreshActiveList();
        FShowActive->setEnabled(CanShowActivePlaylist());
        break;
    case kxnPlayListsRead:
    case kxnPlayListsAdded:
    case kxnPlayListsDeleted: FPlayLists->Rebuild(); break;
    case kxnPlayListChanged:
        // The history is itself a play list and is told apart by its address; a change in another
        // list leaves the history view alone.
        if (data1 == FData.KXDataSet().DataBase().PlayHistory())
            RefreshHistory();
        FShowActive->setEnabled(CanShowActivePlaylist()); // the player's list may have changed
        break;
    case kxnTreePageDeleted:
    case kxnTreePageChanged:
    case kxnTreePageShown:
    case kxnTreePagesReplaced: RebuildFindInTreeLinks(); break;
    default: break;
    }
}

TKXPlayerPanes* InstallPlayerPanes(QMainWindow& window, TKXMainData& data)
{
    // The panes become a child of the window, which deletes them; the caller must not delete the
    // result.
    return new TKXPlayerPanes(window, data);
}
