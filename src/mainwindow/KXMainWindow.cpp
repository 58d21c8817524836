/*
 * Builds the main window and drives it from start to exit. The constructor makes commands, menus,
 * toolbars and tabs without a page; FormCreate then loads plug-ins, settings and the catalogue and
 * shows the window; the destructor stores the settings and unhooks the window from the shared
 * data. FCommands holds the live state of the catalogue file, and FSettings holds the stored
 * values, copied over in LoadConfig and collected again in SaveConfig. Catalogue changes come in
 * through FEar and DBNotify and end in UpdateCaption, which refreshes title, save items, recent
 * files and status line.
 */
#include "mainwindow/KXMainWindow.h"

#include "browse/KXFinder.h"
#include "browse/KXTreePages.h"
#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "controls/NotificationHost.h"
#include "controls/XPImageList.h"
#include "filework/KXHostRequestHandler.h"
#include "filework/ui/KXWidgetHostWindows.h"
#include "mainwindow/KXAddRunQueue.h"
#include "mainwindow/KXEarlyNotifications.h"
#include "mainwindow/KXDockSwitches.h"
#include "mainwindow/KXFilterCommands.h"
#include "mainwindow/KXFilterMenus.h"
#include "mainwindow/KXMDILike.h"
#include "mainwindow/KXMainMenuCommands.h"
#include "mainwindow/KXMainMenus.h"
#include "mainwindow/KXQuickFind.h"
#include "mainwindow/KXQuickFindBox.h"
#include "mainwindow/KXWheelRedirect.h"
#include "mainwindow/KXMainBackground.h"
#include "players/AIMPPlayer.h"
#include "util/KXFormatUtils.h"
#include "mainwindow/KXFirstRunDefaults.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXRunResults.h"
#include "mainwindow/KXPlayerPanes.h"
#include "mainwindow/KXSplashWindow.h"
#include "mainwindow/commands/KXEditCommands.h"
#include "mainwindow/commands/KXMenuHost.h"
#include "mainwindow/KXTrayIcon.h"
#include "mainwindow/KXToolBarPositions.h"
#include "platform/DriveTable.h"
#include "views/document/KXDBEar.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "platform/FileTypeAssociation.h"
#include "players/KXPlayer.h"
#include "players/KXPlayerHooks.h"
#include "players/PlayersList.h"
#include "util/KXQuestions.h"
#include "views/colors/KXColors.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXListTree.h"
#include "views/tree/ui/KXTreeListSplitter.h"
#include "views/tree/ui/ListVTree.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QScreen>
#include <QThread>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cstdio>

namespace {

// Carries a leading backslash that KorvexRootKey lacks; RegKey builds on this form, while the
// calls that take KorvexRootKey directly get the bare one.
const QString RootKey = QStringLiteral("\\") + KorvexRootKey();
const QString NewTabCaption = QStringLiteral("Новая закладка");
// A fade from 0 to 255 takes 255 / 5 = 51 steps of 10 ms, about half a second.
constexpr int FadeStep = 5;
constexpr int FadeIntervalMs = 10;

QString RegKey(const QString& sub) { return RootKey + u'\\' + sub; }

// A function rather than a constant, because applicationFilePath needs the application object,
// which does not exist yet while constants of the file are set up.
TFileTypeInfo CatalogueFileType()
{
    return {QStringLiteral("application/x-korvex-catalogue"), QStringLiteral("База данных Korvex v2"),
            QStringLiteral("*.dkb"), QStringLiteral("korvex.desktop"), QStringLiteral("Korvex"),
            QCoreApplication::applicationFilePath()};
}

} // namespace

// The order of the Build calls matters. Actions come first because menus, toolbars and the tab
// corner use them; BuildCommands and InstallCommands make the objects whose menus and toolbars are
// added next; BuildCentral needs FMenuHost; the player panes connect to FTabs. No page is made
// here: that waits for FormCreate, when the settings have been read.
TKorvexMain::TKorvexMain(TKXMainData& data, TKXStartOptions options) : FData(data), FOptions(std::move(options))
{
    setObjectName(QStringLiteral("TKorvexMain"));
    setWindowTitle(QStringLiteral("Korvex"));
    setWindowIcon(ThemeIcon(QStringLiteral("media-optical-audio")));
    // Without a compositor the window simply appears at the fade's end.
    FOpacitySupported = QGuiApplication::platformName() != QStringLiteral("offscreen");
    if (FOpacitySupported)
        setWindowOpacity(0.0);
    FNotifyDlg = std::make_unique<TNotificationHost>(this);
    // DBNotify compares against this, so the window must be constructed in the main thread.
    FMainThread = QThread::currentThreadId();
    TKXDataSet& dataSet = FData.KXDataSet();
    FCommands = std::make_unique<TKXCatalogueCommands>(dataSet);
    // Stays set until ShowTimerTimer ends the fade, where a load failure noted in
    // FDoDBLoadFailProcess is then handled.
    FCommands->FadeRunning = true;
    FCommands->OnCaptionChanged = [this] { UpdateCaption(); };
    // The window's own block of data travels in the catalogue file through these two hooks. They
    // capture the window, so the destructor must clear them: the data set belongs to FData and not
    // to the window.
    dataSet.OnSaveAdditionalData = [this](TCustomKXDocument*, QIODevice& stream) { WriteMainBlock(stream); };
    dataSet.OnLoadAdditionalData = [this](TCustomKXDocument*, QIODevice& stream) { ReadMainBlock(stream); };
    // The settings are read when a run is handed to the callback, not now; at this point FSettings
    // still holds its defaults.
    FAddRuns = std::make_unique<TKXAddRunQueue>(dataSet, this, [this](TDBAddFilesThread& run) {
        FSettings.ApplyToAddRun(run);
    });
    FAddRuns->OnMerged = [this](int) { UpdateCaption(); };
    FRunResults = std::make_unique<TKXRunResults>(*this, FSettings);
    FEar = std::make_unique<TKXDBEar>();
    FEar->DataSet = &dataSet;
    // The page tabs are told first, so the title and status line are refreshed after them.
    FEar->OnNotify = [this](TKXDataBase*, uint32_t reason, void* data1, void*) {
        PageTabsNotify(reason, data1);
        DBNotify(reason);
    };
    // Passes on the notifications of this window's own catalogue and drops those that come from
    // another one.
    FEarlyEar = std::make_unique<TKXEarlyNotifications>([this](TKXDataBase* dataBase, uint32_t reason, void* data1, void*) {
        if (dataBase == &FData.KXDataSet().DataBase())
            PageTabsHearFirst(reason, data1);
    });
    // Must exist before BuildCommands, which hands it to the quick find by reference. The values
    // set here are the start state, on which LoadConfig later calls ReadFromReg.
    Finder = std::make_unique<TKXFinder>(FData.KXDataSet().DataBase());
    Finder->SetFieldSet({fkxTitle, fkxArtist, fkxAlbum, fkxFileName, fkxFolder, fkxComment});
    Finder->SetCaseSens(false);
    Finder->SetFindMode(fmInclude);
    BuildActions();
    BuildCommands();
    InstallCommands();
    BuildMenus();
    BuildToolBars();
    BuildCentral();
    BuildStatusBar();
    StartBackgroundIndicator();
    TKXPlayerPanes* panes = InstallPlayerPanes(*this, FData);
    panes->MainList = [this] { return PageList(FTabs->currentIndex()); };
    connect(FTabs, &QTabWidget::currentChanged, panes, &TKXPlayerPanes::FollowActiveList);
    // FHostHandler is made in InitDataAndLoad, so a focus change before that has nobody to go to
    // and is dropped.
    panes->OnItemFocused = [this](TDBFieldID focused) {
        if (FHostHandler)
            FHostHandler->NotifyItemFocused(focused);
    };
    panes->Tabs = {[this] { return FTabs->count(); }, [this](int tab) { return PageList(tab); },
                   [this](int tab) { FTabs->setCurrentIndex(tab); }, [this] { return AddPage(); }};
    FDockSwitches = new TKXDockSwitches(*this);
    FWheelRedirect = new TKXWheelRedirect(this);
    resize(1000, 640);
}

// The steps run from the outside in: add runs stop before the objects they report to go away, and
// SaveConfig runs while the finder, the commands and the tree pane it reads are still there.
TKorvexMain::~TKorvexMain()
{
    // Each step on its own, so that one failing leaves the others done.
    const auto guarded = [](const auto& step) {
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        try {
            step();
        } catch (...) {
        }
    };
    guarded([this] { FAddRuns->Stop(); });
    guarded([this] { StopBackgroundIndicator(); });
    guarded([this] { FHotKeys.Unregister(); });
    guarded([this] { RemoveColorsClient(this); });
    guarded([this] { SaveConfig(); });
    guarded([this] {
        // The ears go first, so that nothing below is reported to a window half taken down.
        FEar.reset();
        FEarlyEar.reset();
        TKXDataSet& dataSet = FData.KXDataSet();
        dataSet.OnSaveAdditionalData = nullptr;
        dataSet.OnLoadAdditionalData = nullptr;
        dataSet.DataBase().OnDataQuery = nullptr;
        // The handler was given a raw pointer to FHostWindows, so it must go before the windows
        // do.
        FHostHandler.reset();
        FHostWindows.reset();
        Finder.reset();
    });
}

QAction* TKorvexMain::NewAction(const QString& icon, const QString& text, bool enabled)
{
    auto* action = new QAction(icon.isEmpty() ? QIcon() : ThemeIcon(icon), text, this);
    action->setEnabled(enabled);
    return action;
}

void TKorvexMain::BuildActions()
{
    aDBNew = NewAction(QStringLiteral("document-new"), QStringLiteral("Создать новую базу данных"));
    aDBLoad = NewAction(QStringLiteral("document-open"), QStringLiteral("Открыть"));
    aDBSave = NewAction(QStringLiteral("document-save"), QStringLiteral("Сохранить"));
    aDBSaveAs = NewAction(QStringLiteral("document-save-as"), QStringLiteral("Сохранить копию базы как"));
    aExit = NewAction(QStringLiteral("application-exit"), QStringLiteral("Выход"));
    aDBNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    aDBLoad->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    aDBSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    aDBSaveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    aExit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    connect(aDBNew, &QAction::triggered, this, [this] { FCommands->New(); });
    connect(aDBLoad, &QAction::triggered, this, [this] { FCommands->Open(); });
    connect(aDBSave, &QAction::triggered, this, [this] { FCommands->Save(); });
    connect(aDBSaveAs, &QAction::triggered, this, [this] { FCommands->SaveAs(); });
    connect(aExit, &QAction::triggered, this, &TKorvexMain::Exit);

    DBAutoSave = NewAction(QString(), QStringLiteral("Автоматом сохранять при выходе"));
    DBAutoSave->setCheckable(true);
    DBAutoSaveAllTime = NewAction(QString(), QStringLiteral("Автосохранение"));
    DBAutoSaveAllTime->setCheckable(true);
    connect(DBAutoSave, &QAction::toggled, this, [this](bool on) { FCommands->AutoSaveAtExit = on; });
    // The handler runs on a change of state only. UpdateCaption has the last word on visibility:
    // with continuous saving on but no file name yet, it shows aDBSave again.
    connect(DBAutoSaveAllTime, &QAction::toggled, this, [this](bool on) {
        FCommands->AutoSaveAllTime = on;
        aDBSave->setVisible(!on);
        DBAutoSave->setVisible(aDBSave->isVisible());
        UpdateCaption();
    });
    ZpBackground = NewAction(QString(), QStringLiteral("Фоновый рисунок"));
    ZpBackground->setCheckable(true);
    ZpBackground->setObjectName(QStringLiteral("ZpBackground")); // the spectrum page's menu offers it too

    aNewTab = NewAction(QStringLiteral("tab-new"), NewTabCaption);
    connect(aNewTab, &QAction::triggered, this, [this] { FTabs->setCurrentIndex(AddPage()); });
    aCloseTab = NewAction(QStringLiteral("tab-close"), QStringLiteral("Закрыть закладку"));
    aCloseTab->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(aCloseTab, &QAction::triggered, this, [this] { ClosePage(FTabs->currentIndex()); });

    // The driver is looked up at the moment the action is triggered, not when it is made, so a
    // player chosen later is obeyed and a missing one makes the key do nothing.
    const auto playerAction = [this](const QString& icon, const QString& text, QKeySequence key,
                                     void (TCustomPlayer::*command)()) {
        QAction* action = NewAction(icon, text);
        action->setShortcut(key);
        // Lets the media keys work while another window of the program is active, not just this
        // one.
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, command] {
            if (TCustomPlayer* driver = FData.Player().Control())
                (driver->*command)();
        });
        return action;
    };
    aPlayPause = playerAction(QStringLiteral("media-playback-start"), QStringLiteral("Воспроизведение/пауза"),
                              QKeySequence(Qt::Key_MediaTogglePlayPause), &TCustomPlayer::PlayPause);
    aStop = playerAction(QStringLiteral("media-playback-stop"), QStringLiteral("Стоп"), QKeySequence(Qt::Key_MediaStop),
                         &TCustomPlayer::Stop);
    aNext = playerAction(QStringLiteral("media-skip-forward"), QStringLiteral("Следующий трек"),
                         QKeySequence(Qt::Key_MediaNext), &TCustomPlayer::GoToNexTrack);
    aPrev = playerAction(QStringLiteral("media-skip-backward"), QStringLiteral("Предыдущий трек"),
                         QKeySequence(Qt::Key_MediaPrevious), &TCustomPlayer::GoToPrevTrack);

    // An action group is exclusive by default: checking one of the two volume modes clears the
    // other.
    auto* volumeGroup = new QActionGroup(this);
    VolumePlayer = NewAction(QString(), QStringLiteral("Проигрыватель"));
    VolumeGlobal = NewAction(QString(), QStringLiteral("Глобально"));
    for (QAction* action : {VolumePlayer, VolumeGlobal}) {
        action->setCheckable(true);
        volumeGroup->addAction(action);
    }
    VolumePlayer->setChecked(true);
}

// The commands get their lists through callbacks because the tabs do not exist yet. KXMainList
// reads FTabs, so none of these callbacks may be called before BuildCentral has run.
void TKorvexMain::BuildCommands()
{
    TKXDataSet& document = FData.KXDataSet();
    const auto toast = [](const QString& text, int image) { ShowNotification(text, image); };
    FQuickFind = std::make_unique<TKXQuickFind>(*Finder);
    FQuickFind->MainList = [this] { return KXMainList(); };
    FQuickFind->Toast = toast;
    FFilterCommands = std::make_unique<TKXFilterCommands>(document);
    FFilterCommands->ActiveList = [this] { return ActiveList(); };
    FFilterCommands->MainList = [this] { return KXMainList(); };
    FFilterCommands->Toast = toast;
    FMenuCommands = std::make_unique<TKXMainMenuCommands>(document);
    FMenuCommands->OnFavouritesScanned = [this] { FBlock.LastDBUpdate = NowDateTime(); };
    FMenuCommands->ApplyBackground = [this](const QString& fileName) { LoadBackGround(fileName); };
}

// FRecentMenu is filled in by AddDataBaseMenu, and UpdateRecentMenu relies on it. New menus are
// appended to the bar, so the order of the calls here is the order the user sees.
void TKorvexMain::BuildMenus()
{
    TKXMainMenuHost host;
    host.MainList = [this] { return KXMainList(); };
    host.ActiveList = [this] { return ActiveList(); };
    host.ToggleTree = [this] { ToggleTree(); };
    host.Exit = [this] { Exit(); };
    FMenus = new TKXMainMenus(*this, *FMenuCommands, *FFilterCommands, std::move(host));
    QMenu* dataBaseMenu = FMenus->AddDataBaseMenu({aDBNew, aDBLoad, aDBSave, aDBSaveAs}, {DBAutoSave, DBAutoSaveAllTime},
                                                  aExit, FRecentMenu);
    AddCatalogueCommands(*dataBaseMenu, aExit);

    menuBar()->addMenu(FEditCommands->EditMenu());
    menuBar()->addMenu(FEditCommands->FilesMenu());

    FMenus->AddFindMenu();
    QMenu* view = FMenus->AddViewMenu({aNewTab, aCloseTab});
    view->addAction(ZpBackground);

    QMenu* player = menuBar()->addMenu(QStringLiteral("Проигрыватель"));
    player->addActions({aPlayPause, aStop, aPrev, aNext});
    QMenu* volume = player->addMenu(ThemeIcon(QStringLiteral("audio-volume-medium")), QStringLiteral("Громкость"));
    volume->addActions({VolumePlayer, VolumeGlobal});

    FMenus->AddListsMenu();
    FMenus->AddSettingsMenu();
    FMenus->AddHelpMenu();
    // "Выделить по фильтру" of "Правка" lists the filters like the one of "Поиск".
    if (auto* filterSel = findChild<QMenu*>(QStringLiteral("FilterSel")))
        AttachFilterMenu(*filterSel, *FFilterCommands, &TKXFilterCommands::SelectByFilter);
    FMDILike = new TTBXMDILikeHandler(this);
    FMDILike->SetToolbar(menuBar());
    FMDILike->SetForm(this);
}

void TKorvexMain::BuildToolBars()
{
    QToolBar* mainDB = addToolBar(QStringLiteral("База данных"));
    mainDB->setObjectName(QStringLiteral("MainDBTool"));
    mainDB->addActions({aDBNew, aDBLoad, aDBSave, aNewTab});
    FMenus->AddDataBaseTools(*mainDB);

    QToolBar* player = addToolBar(QStringLiteral("Проигрыватель"));
    player->setObjectName(QStringLiteral("PlauerTrack"));
    player->addActions({aPrev, aPlayPause, aStop, aNext});

    QToolBar* find = addToolBar(QStringLiteral("Быстрый поиск"));
    find->setObjectName(QStringLiteral("fastFind"));
    FQuickFindBox = new TKXQuickFindBox(*FQuickFind, find);
    FindEdit = FQuickFindBox->FindEdit();
    // FSettings still has its defaults here, so the box starts at 121 + 60 = 181 pixels;
    // LoadConfig sets the width again from the stored value.
    FindEdit->setFixedWidth(FSettings.FindEditWidth + 60);
    find->addWidget(FQuickFindBox);

    // Puts the toolbars of the edit commands in a second row.
    addToolBarBreak();
    for (QToolBar* bar : FEditCommands->Toolbars())
        addToolBar(bar);
}

// Everything is handed to the menu host as callbacks that reach the tabs, the add runs and the
// settings when called. That lets this run before the tabs are built.
void TKorvexMain::InstallCommands()
{
    FMenuHost = new TMenuHost(FData.KXDataSet(), this);
    FMenuHost->Player = &FData.Player();
    FMenuHost->AddPage = [this] { FTabs->setCurrentIndex(AddPage()); };
    FMenuHost->CloseTab = [this](int tab) { ClosePage(tab); };
    FMenuHost->StartAddPaths = [this](const QStringList& paths) { FAddRuns->StartAddFiles(paths); };
    // The record is put together on each request, so it reflects the settings read later by
    // LoadConfig.
    FMenuHost->FileManager = [this] {
        return TKXFileManagerSettings{FSettings.TotalCmdUse, FSettings.TotalCmdPlacement, FSettings.TotalCmdNeedSetRihtPanel,
                                      FSettings.TotalCmdRightPanel};
    };
    FEditCommands = new TKXEditCommands(*FMenuHost, this);
    // The edit commands are made before BuildCentral, hence the test of FTabs.
    FEditCommands->FallbackControl = [this]() -> QWidget* { return FTabs ? KXMainList() : nullptr; };
}

void TKorvexMain::BuildCentral()
{
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("BTabs"));
    FTabs->setDocumentMode(true);
    FTabs->setMovable(true);
    FTabs->setTabsClosable(true);
    connect(FTabs, &QTabWidget::tabCloseRequested, this, &TKorvexMain::ClosePage);
    auto* newTab = new QToolButton(FTabs);
    newTab->setDefaultAction(aNewTab);
    newTab->setAutoRaise(true);
    newTab->setToolTip(NewTabCaption);
    FTabs->setCornerWidget(newTab, Qt::TopRightCorner);
    setCentralWidget(FTabs);
    // The tab strip is given a way to look lists up by index, since tabs are movable and an index
    // stored earlier could point to another page.
    FMenuHost->AttachTabStrip(FTabs, [this](int tab) { return PageList(tab); });
    AcceptDropsOnTabs();
}

void TKorvexMain::BuildStatusBar()
{
    FStatusText = new QLabel(this);
    statusBar()->addWidget(FStatusText, 1);
}

// QTabWidget::widget gives null for an index out of range, so -1, the current index of an empty
// tab widget, is answered with null here and in PageList.
QWidget* TKorvexMain::ListSlot(int tabIndex) const
{
    QWidget* page = FTabs->widget(tabIndex);
    return page ? page->findChild<QWidget*>(QStringLiteral("ListSlot")) : nullptr;
}

// Makes a page with an empty list and returns its index without switching to it; callers pass the
// result to setCurrentIndex. Both tests for a count of 0 rely on the page not being in the tab
// widget yet, so addTab must stay the last step.
int TKorvexMain::AddPage(const QString& caption)
{
    auto* page = new QWidget(FTabs);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slot = new QWidget(page);
    slot->setObjectName(QStringLiteral("ListSlot"));
    slot->setLayout(new QVBoxLayout);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    // The list must stay somewhere under the slot, since PageList finds it by searching the slot's
    // children.
    auto* list = new TKXList(&FData.KXDataSet(), slot);
    ConnectToPlayer(*list);
    FMenuHost->AttachList(list);
    // The edit commands take the list of the first page as their main list. ClosePage gets here
    // again when it replaces the last tab.
    if (FTabs->count() == 0)
        FEditCommands->AttachMainList(list);
    if (auto* panes = findChild<TKXPlayerPanes*>())
        panes->FollowList(*list); // the info bar and the lyrics follow its focus
    InstallPageList(*list);
    list->SetItems({}, kxlkNewTab, nullptr, caption.isEmpty() ? NewTabCaption : caption, false, 96);
    if (FTabs->count() == 0)
        slot->layout()->addWidget(TreesBeside(list, slot)); // the first page has the trees
    else
        slot->layout()->addWidget(list);
    layout->addWidget(slot);
    return FTabs->addTab(page, ThemeIcon(QStringLiteral("view-media-playlist")),
                         caption.isEmpty() ? NewTabCaption : caption);
}

// The search goes through all levels, so it also finds the list of the first page, which sits one
// level deeper inside the splitter.
TKXList* TKorvexMain::PageList(int tabIndex) const
{
    QWidget* slot = ListSlot(tabIndex);
    return slot ? slot->findChild<TKXList*>() : nullptr;
}

// Returns a splitter with the trees on the left and the given list on the right. The list gets the
// splitter as its new parent, which keeps it below the page's slot.
QWidget* TKorvexMain::TreesBeside(TKXList* list, QWidget* parent)
{
    TKXDataSet& document = FData.KXDataSet();
    auto* pane = new QSplitter(Qt::Horizontal, parent);
    const int shrinkMode = FSettings.DefShrinkMode;
    // A stored number outside smNone..smChevron is replaced by smChevron before the cast. The mode
    // is set through the class, ahead of creating the trees.
    TKXListTree::SetListTreesShrinkMode(shrinkMode >= smNone && shrinkMode <= smChevron ? TShrinkMode(shrinkMode)
                                                                                        : smChevron);
    auto* trees = new TKXListTree(pane);
    trees->SetImages(&FData.TreeImages());
    trees->SetKXList(list);
    // Page trees are made while the document is set: each gets its menus as it comes.
    trees->OnGetPagePropertys = [this](TKXTreeView* tree) { FMenuHost->AttachTree(tree); };
    trees->SetDataSet(&document);
    trees->SetItems(document.DataBase().AllItem());
    // Files dropped from a file manager are only added to the catalogue through an add run.
    trees->OnDropFiles = [this](TKXTreeView*, const QStringList& files) { FAddRuns->StartAddFiles(files); };
    pane->addWidget(trees);
    pane->addWidget(list);
    // Neither side can be dragged down to nothing; hiding the trees is left to ToggleTree.
    pane->setChildrenCollapsible(false);
    // When the window grows, the extra width is shared 1 to 3 in favour of the list.
    pane->setStretchFactor(0, 1);
    pane->setStretchFactor(1, 3);
    pane->setSizes({300, 900}); // in proportion: the list takes the larger part
    FTreePane = trees;
    FollowTreePages();
    return pane;
}

// Gives the list its player functions. The lambdas refer to the TKXPlayer inside FData, not to the
// local reference, so they stay valid after the return. The small driver lambda is a local object
// and is therefore captured by value.
void TKorvexMain::ConnectToPlayer(TKXList& list)
{
    TKXPlayer& player = FData.Player();
    auto driver = [&player] { return player.Control(); };
    // Without a driver the answer is false, so Control() must be tested before it is used.
    list.CanUsePlayer = [driver] { return driver() && driver()->CanUsePlaer(); };
    list.PlayItems = [&player](const TDBFieldIDList& items, int index) { player.Play(items, index, nullptr); };
    list.PlayPlayList = [&player](TCustomDBPlayList* playList, int index) { player.Play(playList, index, nullptr); };
    // An entry of the player's own play list: that list played from the entry.
    auto playEntry = [&player](int entry) {
        // With no play list in the player there is nothing the entry could refer to, and the call
        // does nothing.
        if (TCustomDBPlayList* playing = player.PlayList())
            player.Play(playing, entry, nullptr);
    };
    list.PlayPlayerIndex = playEntry;
    list.PlayerPlay = playEntry;
    list.PlayerStop = [driver] {
        if (TCustomPlayer* control = driver())
            control->Stop();
    };
    list.SeekBack = [driver] {
        if (TCustomPlayer* control = driver())
            control->SeekRewird();
    };
    list.SeekForward = [driver] {
        if (TCustomPlayer* control = driver())
            control->SeecForward();
    };
    list.NowPlayingIndex = [&player] { return player.NowPlayningIDX(); };
    list.PlayerPlayList = [&player] { return player.PlayList(); };
}

void TKorvexMain::ShowWholeCatalogue(TKXList& list)
{
    TKXDataBase& db = FData.KXDataSet().DataBase();
    list.SetItems(db.AllItem(), kxlkAll, nullptr, QStringLiteral("Полное содержимое базы данных"));
}

// Takes an index from the tab's close button, the menu or the shortcut. A number outside the tabs
// is ignored.
void TKorvexMain::ClosePage(int index)
{
    if (index < 0 || index >= FTabs->count())
        return;
    // A pinned tab is closed on a clear Yes alone; No is the default button, and whatever else
    // comes back leaves the tab open.
    if (TKXList* list = PageList(index); list && list->Locked()) {
        TKXMessage question;
        question.Text = QStringLiteral("Эта закладка закреплена.\r\nВы действительно хотите ее закрыть?");
        question.Caption = QStringLiteral("Закрытие закладки");
        question.Type = mtConfirmation;
        question.Buttons = mbYes | mbNo;
        question.DefaultButton = mbNo;
        if (Questions().AskMessage(question) != mrYes)
            return;
    }
    if (FTabs->count() == 1) {
        // The window always shows one list: the last tab becomes an empty one again.
        QWidget* old = FTabs->widget(0);
        // The old page is taken out before AddPage is called: the count is then 0, so the new page
        // counts as the first and gets the trees and the main-list role.
        FTabs->removeTab(0);
        FTabs->setCurrentIndex(AddPage());
        old->deleteLater();
        return;
    }
    // removeTab takes the page out without deleting it. The deletion is deferred because the call
    // may come from a signal of a widget that is still at work.
    QWidget* page = FTabs->widget(index);
    FTabs->removeTab(index);
    page->deleteLater();
}

// The second half of the start, to be called once after the constructor. Default settings are
// imported before InitDataAndLoad reads them, and the window is shown when the data is in place.
void TKorvexMain::FormCreate()
{
    FHotKeys.Register(FOptions.HotKeys);
    AddColorsClient(this);
    // Made before LoadConfig, which finds the icon there and makes it visible for a start in the
    // tray.
    if (FOptions.StartedInTray) {
        FTrayIcon = new TKXTrayIcon(*this);
    }
    ImportDefaultSettings(TRegistryHive::Default());
    TRegIniFile(KorvexRootKey()).WriteString(QString(), QStringLiteral("exename"),
                                             TDriveTable::Current().ToWindowsPath(QCoreApplication::applicationFilePath()));
    InitDataAndLoad();
    // Loading may already have brought pages; an empty one is added if it did not, so that a list
    // is there to work with.
    if (FTabs->count() == 0)
        FTabs->setCurrentIndex(AddPage());
    UpdateCaption();
    // Started after the load, so that IdleAutoSave, asked ten times a second, is not called by
    // this timer while the catalogue is still being read.
    FIdleTimer = new QTimer(this);
    FIdleTimer->setInterval(100);
    connect(FIdleTimer, &QTimer::timeout, this, [this] { FCommands->IdleAutoSave(); });
    FIdleTimer->start();
    StartMainTimer();
    QCoreApplication::processEvents();
    ShowAtEnd();
}

// The order is fixed: the handler gets its images, icon and player and is installed before the
// plug-ins load; LoadConfig comes after them because it sets their black list; the catalogue comes
// last because LoadConfig chooses its file name and sets the visibility switches.
void TKorvexMain::InitDataAndLoad()
{
    TKXDataSet& dataSet = FData.KXDataSet();
    dataSet.DataBase().OnDataQuery = HandleDataQuery;
    FHostWindows = std::make_unique<TKXWidgetHostWindows>(this);
    FHostHandler = std::make_unique<TKXHostRequestHandler>(dataSet.PluginManager(), FHostWindows.get());
    FHostHandler->SetImageList(ilToolImages, FData.ToolImages().Images());
    FHostHandler->SetImageList(ilTreeImages, FData.TreeImages().Images());
    FHostHandler->SetProgramIcon(windowIcon());
    WirePlayer(*FHostHandler, FData.Player());
    WireHostRequests();
    FHostHandler->Install();
    dataSet.LoadPlugIns(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/"));
    LoadConfig();
    // Taken when the chosen catalogue name is empty or names no file on the disk.
    if (!FileExists(FCommands->FDBFileName))
        FData.LoadConfig();
    // Progress reports of the load are received and dropped.
    dataSet.DataBase().OnProgress = [](TKXDataBase*, TKXDBProgressReason, int, int) {};
    LoadCatalogue();
}

// Loads whatever FDBFileName names, so callers set the name first. Waiting events, repaints among
// them, run before the load occupies the thread.
void TKorvexMain::LoadCatalogue()
{
    QCoreApplication::processEvents();
    FCommands->Load();
    UpdateCaption();
}

// Reads the stored state in one pass and spreads it over the commands, actions and finder. An
// exception skips the steps after it, so a new step placed early can keep the later ones from
// running.
void TKorvexMain::LoadConfig()
{
    try {
        TRegistry registry;
        ColorsProfileList().LoadFromReg(registry, RegKey(QStringLiteral("ColorProfiles")));
        // For a start in the tray the stored position is left for DoRestoreApp, which applies it
        // when the window is first brought up.
        if (!FOptions.StartedInTray)
            LoadWindowPos(this, KorvexRootKey());
        LoadToolBarPositions(*this, KorvexRootKey());

        TRegIniFile ini(KorvexRootKey());
        FSettings.Load(ini);
        DBAutoSaveAllTime->setChecked(FSettings.DBAutoSaveAllTime);
        // setChecked sends toggled only if the state really changes, so the visibility is set here
        // as well. The UpdateCaption after the load then takes the file name into account.
        aDBSave->setVisible(!FSettings.DBAutoSaveAllTime);
        DBAutoSave->setVisible(aDBSave->isVisible());
        if (FSettings.RefreshFileTypeOnStartup)
            RegisterFileType(CatalogueFileType());
        if (FSettings.MinimizeToTray && !FTrayIcon) {
            FTrayIcon = new TKXTrayIcon(*this);
        }
        if (FTrayIcon)
            FTrayIcon->setVisible(FSettings.MinimizeToTray || FOptions.StartedInTray);
        FCommands->RecentFiles = FSettings.RecentFiles;
        FCommands->AutoSaveAllTime = FSettings.DBAutoSaveAllTime;
        FCommands->AutoSaveAtExit = FSettings.DBAutoSave;

        // Picks the file from the settings and the command line, with FileExists as the test.
        // LoadCatalogue opens the name stored here.
        FCommands->FDBFileName = ChooseCatalogueFile(FSettings, FOptions.CommandLinePath,
                                          [this](const QString& path) { return FileExists(path); });

        DBAutoSave->setChecked(FSettings.DBAutoSave);
        ZpBackground->setChecked(FSettings.ZpBackground);
        ApplyVolumeMode();
        Finder->ReadFromReg(RegKey(QStringLiteral("KorvexMain\\MainFinder")));
        FQuickFindBox->UpdateFindModeMarks();
        FQuickFind->LoadHistory(KorvexRootKey() + QStringLiteral("\\KorvexMain\\FindHistory"));
        // Repeats the step of BuildToolBars, now with the stored width.
        FindEdit->setFixedWidth(FSettings.FindEditWidth + 60);
        FSettings.ApplyToEngine(FData.KXDataSet().DataBase(), FData.KXDataSet().PluginManager());
    } catch (...) {
        // What was read stays applied; the rest keeps its defaults.
    }
}

// Collects the live values into FSettings and writes them. Window and toolbar positions have their
// own try block, so a failure there does not cost the settings; an exception further down goes to
// the caller, and the destructor catches it.
void TKorvexMain::SaveConfig()
{
    try {
        SaveWindowPos(this, KorvexRootKey());
        SaveToolBarPositions(*this, KorvexRootKey());
    } catch (...) {
    }
    FSettings.DBFileName = FCommands->FDBFileName;
    FSettings.RecentFiles = FCommands->RecentFiles;
    // With no active tree page, PageIndex is neither updated nor written, so the index stored
    // earlier remains.
    FSettings.HasActivePage = TreePane() && TreePane()->ActivePageIndex() >= 0;
    if (FSettings.HasActivePage)
        FSettings.PageIndex = TreePane()->ActivePageIndex();
    FSettings.DBAutoSave = DBAutoSave->isChecked();
    FSettings.DBAutoSaveAllTime = DBAutoSaveAllTime->isChecked();
    FSettings.ZpBackground = ZpBackground->isChecked();
    FSettings.VolumeMode = StoredVolumeMode();
    // Without a driver Palyer is left alone, and Save skips it while it is empty.
    if (TCustomPlayer* driver = FData.Player().Control())
        FSettings.Palyer = driver->KeyName();
    TRegIniFile ini(KorvexRootKey());
    FSettings.Save(ini);
    Finder->WriteToReg(RegKey(QStringLiteral("KorvexMain\\MainFinder")));
    FQuickFind->SaveHistory(KorvexRootKey() + QStringLiteral("\\KorvexMain\\FindHistory"));
}

// After a start in the tray the window stays hidden, so showEvent has not run and the fade has not
// begun. What waits for its end, such as reporting a failed load and checking the player, happens
// once the window is first shown.
void TKorvexMain::ShowAtEnd()
{
    if (FOptions.StartedInTray) {
        if (FTrayIcon)
            FTrayIcon->show();
        return;
    }
    show();
    raise();
    activateWindow();
}

void TKorvexMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The fade timer is made on the first showing; a later one restarts it only while the fade is
    // unfinished.
    if (IsFirstShow) {
        IsFirstShow = false;
        FShowTimer = new QTimer(this);
        FShowTimer->setInterval(FadeIntervalMs);
        connect(FShowTimer, &QTimer::timeout, this, &TKorvexMain::ShowTimerTimer);
    }
    if (FShowTimer)
        FShowTimer->start();
}

void TKorvexMain::ShowTimerTimer()
{
    // The value is capped at 255, whatever the step. Where opacity is not supported the steps
    // still run, so the work at the end comes at the same moment on both kinds of platform.
    FAlphaBlendValue = std::min(255, FAlphaBlendValue + FadeStep);
    if (FAlphaBlendValue < 255) {
        if (FOpacitySupported)
            setWindowOpacity(FAlphaBlendValue / 255.0);
        return;
    }
    if (FOpacitySupported)
        setWindowOpacity(1.0);
    FShowTimer->deleteLater();
    FShowTimer = nullptr;
    FFadeDone = true;
    CloseSplash();
    // Cleared before the failure is handled, so that HandleDBLoadFailure finds the fade already
    // over.
    FCommands->FadeRunning = false;
    if (FCommands->FDoDBLoadFailProcess)
        FCommands->HandleDBLoadFailure();
    CheckPlayer(FData.Player(), PlayersList(), nullptr);
    if (FSettings.AutoCheckUpdates && FOptions.StartUpdateCheck)
        FOptions.StartUpdateCheck();
}

// Events of the tab strip are offered to TabStripDragEvent first; an answer of true ends their
// handling. The rest goes to the base class.
bool TKorvexMain::eventFilter(QObject* watched, QEvent* event)
{
    if (FTabs && watched == FTabs->tabBar() && TabStripDragEvent(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool TKorvexMain::event(QEvent* event)
{
    // The event type comes from a function, so it is no compile-time constant and a switch over
    // the types could not list it.
    if (event->type() == ColorsChangedEventType()) {
        update();
        return true;
    }
    return QMainWindow::event(event);
}

void TKorvexMain::UpdateStatus()
{
    const int count = FData.KXDataSet().DataBase().Count();
    const QString file = FCommands->FDBFileName;
    // The file name is put in last: a path containing "%1" would otherwise be taken for a place to
    // fill by the next arg.
    FStatusText->setText(file.isEmpty() ? QStringLiteral("Файлов в базе: %1   •   база данных ещё не сохранена").arg(count)
                                        : QStringLiteral("Файлов в базе: %1   •   %2").arg(count).arg(file));
}

// Brings the visible parts in line with FCommands after a load, a change or a switch of the saving
// mode. It uses the recent menu and the status label, so it may be called once BuildMenus and
// BuildStatusBar have run.
void TKorvexMain::UpdateCaption()
{
    setWindowTitle(FCommands->Caption());
    if (FTrayIcon)
        FTrayIcon->setToolTip(windowTitle());
    aDBSave->setEnabled(FCommands->CanSave());
    // Continuous auto-save of a named catalogue leaves nothing to save by hand.
    aDBSave->setVisible(!FCommands->AutoSaveAllTime || FCommands->FDBFileName.isEmpty());
    DBAutoSave->setVisible(aDBSave->isVisible());
    UpdateRecentMenu();
    UpdateStatus();
}

void TKorvexMain::UpdateRecentMenu()
{
    FRecentMenu->clear();
    // The path is captured by value, because the menu is rebuilt and the list of recent files may
    // change before the item is chosen.
    for (const QString& path : FCommands->RecentFiles)
        connect(FRecentMenu->addAction(path), &QAction::triggered, this, [this, path] {
            bool cancelled = false;
            if (FData.KXDataSet().DataBase().DataIsChanged() &&
                AskMessage(QStringLiteral("База данных не сохранена. Сохранить?"), mtWarning, mbYes | mbNo | mbCancel,
                           mbYes) == mrYes)
                cancelled = !FCommands->Save();
            if (!cancelled)
                OpenCatalogue(path);
        });
    FRecentMenu->setEnabled(!FCommands->RecentFiles.isEmpty());
}

void TKorvexMain::DBNotify(uint32_t reason)
{
    // Catalogue changes may be broadcast from workers; the window follows those of its thread.
    if (QThread::currentThreadId() != FMainThread)
        return;
    // A player that shows the tree pages needs the new names when pages are deleted, changed,
    // shown or replaced; other reasons leave it alone.
    if (reason == kxnTreePageDeleted || reason == kxnTreePageChanged || reason == kxnTreePageShown ||
        reason == kxnTreePagesReplaced)
        TKXMainMenuCommands::SendTreePagesToPlayer(FData.Player().Control(), VisibleTreePageNames());
    // Comes before UpdateCaption, which reads the state of FCommands for the title and the save
    // action.
    FCommands->Changed();
    UpdateCaption();
}

// The flag tells closeEvent that leaving was asked for outright, unlike a click on the window's
// close button, which may end in the tray.
void TKorvexMain::Exit()
{
    FExitRequested = true;
    close();
}

void TKorvexMain::closeEvent(QCloseEvent* event)
{
    TCustomPlayer* driver = FData.Player().Control();
    // Reading the flag also clears it. If the user then refuses to close, the next ordinary close
    // is not mistaken for an exit.
    const bool exitRequested = std::exchange(FExitRequested, false);
    switch (FCommands->CloseQuery(exitRequested, FSettings.MinimizeToTrayIfPlayerActive, driver && driver->Ready())) {
    case TKXCatalogueCommands::TCloseAnswer::caHideToTray:
        // The icon may not exist yet when the settings did not ask for one. It is needed before
        // hide, or the user would have no way to reach the window.
        if (!FTrayIcon) {
            FTrayIcon = new TKXTrayIcon(*this);
        }
        FTrayIcon->show();
        hide();
        event->ignore();
        return;
    case TKXCatalogueCommands::TCloseAnswer::caRefuse:
        event->ignore();
        return;
    case TKXCatalogueCommands::TCloseAnswer::caClose:
        event->accept();
        return;
    }
}

void TKorvexMain::Record(const QString& line)
{
    // Whoever started the program sees what the running window was asked to do.
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    // Output into a pipe is held back in a buffer, so without the flush the line could arrive long
    // after the event.
    std::fflush(stdout);
}

TKXDataBase* TKorvexMain::DataBase() { return &FData.KXDataSet().DataBase(); }

// Takes a path in the catalogue's Windows form and checks it on the host. A path that maps to
// nothing counts as missing, and so does a directory.
bool TKorvexMain::FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

void TKorvexMain::LoadTreeFile(const QString& path)
{
    Record(QStringLiteral("Загрузить страницы дерева: ") + path);
    FData.KXDataSet().LoadTreeFile(TDriveTable::Current().ToHostPath(path));
}

void TKorvexMain::OpenCatalogue(const QString& path)
{
    Record(QStringLiteral("Открыть каталог: ") + path);
    // FDBFileName is kept in Windows form: a path starting with "/" is a host path and is
    // converted, another one is taken as it is.
    FCommands->FDBFileName = path.startsWith(u'/') ? TDriveTable::Current().ToWindowsPath(path) : path;
    LoadCatalogue();
}

void TKorvexMain::StartAddPath(const QString& path)
{
    Record(QStringLiteral("Добавить в каталог: ") + path);
    // Starts the run without waiting for its result; the caption is refreshed through OnMerged.
    FAddRuns->StartAddFiles({path.startsWith(u'/') ? TDriveTable::Current().ToWindowsPath(path) : path});
}

int TKorvexMain::TreePageCount() { return FData.KXDataSet().TreePagesList().Count(); }

// The index counts visible pages, not all pages. A page that comes back null is left out, so the
// result can be shorter than VisibleCount.
QStringList TKorvexMain::VisibleTreePageNames()
{
    QStringList names;
    TKXTreePagesList& pages = FData.KXDataSet().TreePagesList();
    for (int i = 0; i < pages.VisibleCount(); ++i)
        if (const PKXTreePagePropertys page = pages.GetVisiblePage(i))
            names << page->Name;
    return names;
}

// Brings the window up from the tray or from the taskbar. The start-in-tray mark is cleared on the
// way, so the stored position is applied on the first restore and later ones leave the window
// where the user put it.
void TKorvexMain::DoRestoreApp()
{
    const bool wasInTray = FOptions.StartedInTray;
    FOptions.StartedInTray = false;
    if (FTrayIcon && !FSettings.MinimizeToTray)
        FTrayIcon->hide();
    if (wasInTray)
        LoadWindowPos(this, KorvexRootKey());
    // show would leave a minimized window minimized, so that case needs showNormal.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    Record(QStringLiteral("На передний план"));
}

TKXList* TKorvexMain::KXMainList() const { return PageList(FTabs->currentIndex()); }

TKXList* TKorvexMain::ActiveList() const
{
    // Focus usually sits on a widget inside the list, so the search climbs from there to the
    // window. focusWidget also remembers the place while the window is inactive, which lets a
    // command from a dialog still find the list.
    for (QWidget* widget = focusWidget(); widget; widget = widget->parentWidget())
        if (auto* list = qobject_cast<TKXList*>(widget))
            return list;
    return nullptr;
}

void TKorvexMain::ToggleTree()
{
    // A dock of this name takes precedence; the trees beside the list are switched only when there
    // is none.
    if (auto* dock = findChild<QDockWidget*>(QStringLiteral("TreeDock"))) {
        dock->setVisible(!dock->isVisible());
        return;
    }
    // The trees beside the first page's list; without a tree page there is nothing to show.
    if (TKXListTree* trees = FTreePane)
        trees->setVisible(!trees->isVisible() && trees->PageCount() > 0);
}

void TKorvexMain::LoadBackGround(const QString& fileName)
{
    // The panes own the background that every tree and list shares.
    auto* panes = findChild<TKXPlayerPanes*>();
    if (!panes)
        return;
    if (fileName.isEmpty())
        panes->Background().Reset();
    else
        panes->Background().LoadBackGround(fileName);
}

void TKorvexMain::SendToAimpHelper(uint32_t dataCode, const QByteArray& data)
{
    // The cast gives null both for a different kind of driver and for no driver, so in either case
    // the data is dropped.
    if (auto* aimp = dynamic_cast<TAIMPPlayer*>(FData.Player().Control()))
        aimp->SentData(dataCode, data);
}
