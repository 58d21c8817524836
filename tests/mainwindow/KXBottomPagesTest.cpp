/*
 * Checks the pages of the main window's bottom panel and the structure dock: what the folder view
 * takes as a drop, what the play-list, active-list and history pages show, and when the dock is
 * built. Window tests fill the shared catalogue first, then build a window or a single page over
 * it and drive it by synthetic events, direct calls or the player. Contents that may arrive later
 * are awaited with the QTRY macros before an index or a position is taken from them. The last test
 * saves a picture of four pages for the eye.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "mainwindow/KXBottomPanel.h"
#include "mainwindow/KXExplorerDrop.h"
#include "mainwindow/KXExplorerPage.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXPlayListsPage.h"
#include "mainwindow/KXPlayerPanes.h"
#include "mainwindow/KXProgramStart.h"
#include "mainwindow/KXStructureDock.h"
#include "players/KXPlayer.h"
#include "views/document/KXDataSet.h"
#include "views/list/FixVirtualStringTree.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include "MainWindowPanesFixture.h"
#include "Screenshot.h"
#include "ScriptedQuestions.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

struct TBottomPagesFixture : TMainWindowPanesFixture
{
    // Hides the base fixture's AddSong, which still does the adding, and gives the songs one
    // shared album and duration, so they differ in path, artist and title alone.
    TDBFieldID AddSong(const QString& path, const QString& artist, const QString& title)
    {
        const TDBFieldID id = TMainWindowPanesFixture::AddSong(path, artist, title);
        DB.SetAlbum(id, QStringLiteral("Лучшее"));
        DB.SetDuration(id, 230);
        return id;
    }
    // Fills a local play list and adds it to the catalogue's lists. The local object ends with
    // this call, so tests reach the list through the pages afterwards.
    void AddPlayList(const QString& name, const TDBFieldIDList& items)
    {
        TCustomDBPlayList list(&DB, idumDelete, nullptr);
        list.SetName(name);
        list.AddList(items, nullptr);
        DB.PlayLists()->Add(list);
    }
    // Searches column 0 depth first: a row is compared before its children, and its whole subtree
    // before the next row, so of several equal texts the topmost wins. An invalid index means that
    // no row the model reports at this moment has the text, and the callers use that to wait for a
    // tree still being filled.
    static QModelIndex NodeNamed(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {})
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex node = model.index(row, 0, parent);
            if (node.data().toString() == text)
                return node;
            if (const QModelIndex found = NodeNamed(model, text, node); found.isValid())
                return found;
        }
        return {};
    }
};

// Sends a drag move or a drop at pos of the view's viewport, after the drag entered it there
// (the application hands moves and drops to the widget that took the enter); whether the
// last event was accepted.
bool Drop(QAbstractItemView& view, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers = {})
{
    // The mime data stays empty, so acceptance cannot depend on what the drag carries; the tests
    // name the source through SetDragSourceControl instead.
    QMimeData data;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, modifiers);
    // An item view gets its drag events through the viewport, and the positions taken from
    // visualRect are in viewport coordinates too.
    QApplication::sendEvent(view.viewport(), &enter);
    if (type == QEvent::DragMove) {
        QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view.viewport(), &move);
        // Both events must be accepted: a refused enter makes the result false even if the move
        // after it was taken.
        return enter.isAccepted() && move.isAccepted();
    }
    QDropEvent drop(QPointF(pos), actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view.viewport(), &drop);
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace

// Checks the two drop rules as plain functions, with no widget or event involved.
TEST(KXExplorerDropTest, OnlyCatalogueItemsOnAnExistingFolderAndShiftAloneMoves)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Альбомы"));
    QDir().mkpath(folder);
    const QString file = dir.filePath(QStringLiteral("обложка.jpg"));
    QFile(file).open(QIODevice::WriteOnly);
    // The first argument tells whether the drag carries catalogue items. Even then the path must
    // name an existing folder, so a file and an empty path are both refused.
    EXPECT_TRUE(ExplorerAcceptsDrop(true, folder));
    EXPECT_FALSE(ExplorerAcceptsDrop(true, file));
    EXPECT_FALSE(ExplorerAcceptsDrop(true, QString()));
    EXPECT_FALSE(ExplorerAcceptsDrop(false, folder));
    // The last row is the subtle one: the keypad flag does not count as a held key, so Shift with
    // it still moves, while Shift with Control copies. Comparing the whole modifier set with Shift
    // would fail there.
    const struct { Qt::KeyboardModifiers Held; TKXExplorerDropMode Mode; } cases[] = {
        {Qt::NoModifier, TKXExplorerDropMode::edmCopy},
        {Qt::ControlModifier, TKXExplorerDropMode::edmCopy},
        {Qt::ShiftModifier, TKXExplorerDropMode::edmMove},
        {Qt::ShiftModifier | Qt::ControlModifier, TKXExplorerDropMode::edmCopy},
        {Qt::ShiftModifier | Qt::KeypadModifier, TKXExplorerDropMode::edmMove},
    };
    // The modifier mask is printed on failure, because the rows share one line of code and could
    // not be told apart otherwise.
    for (const auto& c : cases)
        EXPECT_EQ(ExplorerDropMode(c.Held), c.Mode) << int(c.Held);
}

TEST_F(TBottomPagesFixture, TheExplorerTakesCatalogueItemsDroppedOnAFolderOnly)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Альбомы"));
    QFile(dir.filePath(QStringLiteral("обложка.jpg"))).open(QIODevice::WriteOnly);
    const TDBFieldID id = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Звезда.mp3"), QStringLiteral("Кино"),
                                  QStringLiteral("Звезда по имени Солнце"));
    // The song has to be selected as well as listed, since the drop handler below reads the
    // selected items of the source.
    TKXList source(&Data.KXDataSet());
    source.SetItems({id}, kxlkList, nullptr, QStringLiteral("Кино"));
    source.selectAll();

    TKXExplorerPage page;
    page.resize(800, 300);
    page.show();
    page.ShowFolder(dir.path());
    QTreeView& view = *page.FolderView();
    // The cast holds as long as the view sits directly on the file system model; a proxy model
    // between them would make it invalid.
    auto& model = static_cast<QFileSystemModel&>(*view.model());
    // QFileSystemModel reads a folder in the background, so the rows, one folder and one file,
    // must be there before their rectangles are asked for.
    QTRY_COMPARE(model.rowCount(view.rootIndex()), 2);
    const auto rowOf = [&](const QString& name) {
        return view.visualRect(model.index(dir.filePath(name))).center();
    };
    std::vector<std::pair<QString, TKXExplorerDropMode>> dropped;
    // Stands in for the receiver of the drop and records the target and the mode, so the accepted
    // drops can be compared in order below.
    page.OnDropItems = [&](IKXControlWithDBItems& from, const QString& folder, TKXExplorerDropMode mode) {
        EXPECT_EQ(from.GetSelectedItems(), TDBFieldIDList{id});
        dropped.emplace_back(folder, mode);
    };

    // Dragged from elsewhere: refused everywhere.
    EXPECT_FALSE(Drop(view, QEvent::DragMove, rowOf(QStringLiteral("Альбомы"))));
    // From here on the drag counts as coming from the catalogue list, and the same position that
    // was just refused is accepted.
    SetDragSourceControl(&source);
    EXPECT_TRUE(Drop(view, QEvent::DragMove, rowOf(QStringLiteral("Альбомы"))));
    EXPECT_FALSE(Drop(view, QEvent::DragMove, rowOf(QStringLiteral("обложка.jpg"))));
    EXPECT_FALSE(Drop(view, QEvent::Drop, rowOf(QStringLiteral("обложка.jpg"))));
    EXPECT_TRUE(Drop(view, QEvent::Drop, rowOf(QStringLiteral("Альбомы")), Qt::ShiftModifier));
    EXPECT_TRUE(Drop(view, QEvent::Drop, rowOf(QStringLiteral("Альбомы")), Qt::ControlModifier));
    // Below the last row: the shown folder itself.
    EXPECT_TRUE(Drop(view, QEvent::Drop, QPoint(20, view.viewport()->height() - 5)));
    // Cleared while the list still exists, so that no pointer to a destroyed control is left for
    // later tests.
    SetDragSourceControl(nullptr);
    const QString albums = QDir(dir.path()).filePath(QStringLiteral("Альбомы"));
    // Three entries, for the three accepted drops: Shift on the folder, Control on the folder, and
    // the free space below the rows. Drag moves and the drop refused on the file must not reach
    // the handler.
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[0], std::make_pair(albums, TKXExplorerDropMode::edmMove));
    EXPECT_EQ(dropped[1], std::make_pair(albums, TKXExplorerDropMode::edmCopy));
    // Compared as QDir and not as text, so another spelling of the same path, such as one with a
    // trailing slash, still matches.
    EXPECT_EQ(QDir(dropped[2].first), QDir(dir.path()));
}

TEST_F(TBottomPagesFixture, ThePlayListPagesShowTheCataloguesListsThePlayersListAndTheHistory)
{
    const TDBFieldID star = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Звезда.mp3"), QStringLiteral("Кино"),
                                    QStringLiteral("Звезда по имени Солнце"));
    const TDBFieldID autumn = AddSong(QStringLiteral("C:\\Музыка\\ДДТ\\Осень.mp3"), QStringLiteral("ДДТ"),
                                      QStringLiteral("Что такое осень"));
    AddPlayList(QStringLiteral("дорожные песни"), {star, autumn});
    AddPlayList(QStringLiteral("Русский рок"), {autumn});
    TKorvexMain window(Data, {});
    TKXPlayerPanes& panes = Panes(window);
    window.show();

    // The play-list tree: a node is found by its first letters in the other case, and the
    // list beside it shows the chosen play list and only then takes drops.
    TKXPlayListsPage& lists = panes.PlayListsPage();
    panes.BottomPanel().ShowPage(&lists);
    lists.Rebuild();
    TKXTreeView& tree = *lists.PLTree();
    // The wait keeps the event loop running, so the test also holds if the tree is filled after
    // Rebuild has returned.
    QTRY_VERIFY(NodeNamed(*tree.model(), QStringLiteral("дорожные песни")).isValid());
    bool accept = true;
    Qt::DropAction action = Qt::CopyAction;
    // The flag goes in as true, so the false checked next must have been set by the handler: no
    // play list is chosen yet.
    lists.PLList()->OnDragOver(lists.PLList(), nullptr, accept, action);
    EXPECT_FALSE(accept);
    tree.setFocus();
    tree.keyboardSearch(QStringLiteral("ДОР"));
    EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("дорожные песни"));
    tree.selectionModel()->select(tree.currentIndex(), QItemSelectionModel::ClearAndSelect);
    QTRY_COMPARE(lists.PLList()->GetItemsCount(), 2);
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(lists.PLList()->Data(), nullptr);
    EXPECT_EQ(lists.PLList()->Data()->Name(), QStringLiteral("дорожные песни"));
    accept = true;
    lists.PLList()->OnDragOver(lists.PLList(), nullptr, accept, action);
    EXPECT_TRUE(accept);

    // The active list is the player's; the history grows with each play counted.
    EXPECT_EQ(panes.ActivePLList().GetItemsCount(), 0);
    Data.Player().Play(TDBFieldIDList{autumn, star}, 0, nullptr);
    // The order is the one handed to the player, autumn first, and not the order in which the
    // songs were added to the catalogue.
    EXPECT_EQ(panes.ActivePLList().Items(), (TDBFieldIDList{autumn, star}));
    // Compares pointers: the page shows the player's own list object, not a copy with equal
    // contents.
    EXPECT_EQ(panes.ActivePLList().Data(), Data.Player().PlayList());
    // The plays are entered straight into the catalogue, so nothing has to be played to its end.
    // The newest entry comes last, and the Play call above has added none by itself.
    DB.AddToPlayHistory(star);
    DB.AddToPlayHistory(autumn);
    EXPECT_EQ(panes.PlayHistory().Items(), (TDBFieldIDList{star, autumn}));
}

TEST_F(TBottomPagesFixture, TheStructureDockIsBuiltOnShowingOnlyWhenTheMainListChanged)
{
    const TDBFieldID star = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Звезда.mp3"), QStringLiteral("Кино"),
                                    QStringLiteral("Звезда по имени Солнце"));
    const TDBFieldID autumn = AddSong(QStringLiteral("C:\\Музыка\\ДДТ\\Осень.mp3"), QStringLiteral("ДДТ"),
                                      QStringLiteral("Что такое осень"));
    TKorvexMain window(Data, {});
    window.BTabs()->setCurrentIndex(window.AddPage(QStringLiteral("Кино")));
    TKXList& list = *window.PageList(window.BTabs()->currentIndex());
    list.SetItems({star, autumn}, kxlkList, nullptr, QStringLiteral("Кино"));
    TKXStructureDock& dock = Panes(window).StructDock();
    // Nothing is built before the dock is first shown.
    EXPECT_EQ(dock.StructTree().PageCount(), 0);
    dock.StructDockVisibleChanged(true);
    // The second showing finds the same items in the main list, so the count of builds stays at
    // one.
    dock.StructDockVisibleChanged(true);
    EXPECT_EQ(dock.Builds(), 1);
    EXPECT_EQ(dock.ShownItems(), (TDBFieldIDList{star, autumn}));
    EXPECT_EQ(dock.StructTree().PageCount(), Data.KXDataSet().TreePagesList().VisibleCount());
    // The same two songs in the other order are enough for a second build at the next showing.
    list.SetItems({autumn, star}, kxlkList, nullptr, QStringLiteral("Кино"));
    dock.StructDockVisibleChanged(true);
    EXPECT_EQ(dock.Builds(), 2);
    // Hiding lets go of the items, so the dock does not hold on to a list it no longer shows.
    dock.StructDockVisibleChanged(false);
    EXPECT_TRUE(dock.ShownItems().empty());
}

TEST_F(TBottomPagesFixture, Screenshot)
{
    const std::pair<const char*, const char*> songs[] = {
        {"Кино", "Группа крови"},         {"Кино", "Звезда по имени Солнце"}, {"ДДТ", "Что такое осень"},
        {"Аквариум", "Город золотой"},    {"Наутилус Помпилиус", "Прогулки по воде"},
        {"Алиса", "Трасса Е-95"},         {"Машина времени", "Поворот"},
    };
    TDBFieldIDList items;
    // The ids keep the order of the table, and the indices below rely on it: items[0] and items[1]
    // are the first artist's songs, items[6] the last row.
    for (const auto& [artist, title] : songs)
        items.push_back(AddSong(QStringLiteral("C:\\Музыка\\%1\\%2.mp3").arg(QString::fromUtf8(artist), QString::fromUtf8(title)),
                                QString::fromUtf8(artist), QString::fromUtf8(title)));
    AddPlayList(QStringLiteral("В дорогу"), {items[5], items[4], items[6]});
    AddPlayList(QStringLiteral("Русский рок 80-х"), {items[0], items[1], items[2], items[3]});
    AddPlayList(QStringLiteral("Вечер"), {items[3], items[2]});
    Data.Player().Play(TDBFieldIDList{items[0], items[1], items[4]}, 1, nullptr);
    for (const TDBFieldID id : {items[2], items[0], items[3]})
        DB.AddToPlayHistory(id);
    QTemporaryDir dir;
    for (const char* name : {"Альбомы", "Концерты", "Сборники"})
        QDir(dir.path()).mkdir(QString::fromUtf8(name));
    // Makes the fourth entry beside the three folders; the wait for four rows below counts it.
    QFile(dir.filePath(QStringLiteral("Кино - Группа крови.m3u8"))).open(QIODevice::WriteOnly);

    TKorvexMain window(Data, {});
    TKXPlayerPanes& panes = Panes(window);
    window.resize(1200, 760);
    window.show();
    TKXBottomPanel& panel = panes.BottomPanel();
    panel.setMinimumHeight(330);
    panes.PlayListsPage().Rebuild();
    TKXTreeView& tree = *panes.PlayListsPage().PLTree();
    QTRY_VERIFY(NodeNamed(*tree.model(), QStringLiteral("Русский рок 80-х")).isValid());
    tree.expandAll();
    tree.selectionModel()->setCurrentIndex(NodeNamed(*tree.model(), QStringLiteral("Русский рок 80-х")),
                                           QItemSelectionModel::ClearAndSelect);
    panes.ExplorerPage().ShowFolder(dir.path());
    QTRY_COMPARE(panes.ExplorerPage().FolderView()->model()->rowCount(panes.ExplorerPage().FolderView()->rootIndex()), 4);

    // One picture of the four new pages, each shown in turn, side by side.
    QWidget* pages[] = {&panes.PlayListsPage(), &panes.ActivePLList(), &panes.PlayHistory(), &panes.ExplorerPage()};
    std::vector<QImage> shots;
    for (QWidget* page : pages) {
        panel.ShowPage(page);
        // Two rounds, because handling the first can post further events, such as layout and
        // repaint requests, that the picture needs as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        shots.push_back(panel.grab().toImage());
    }
    // Sized from the first shot for a grid of two by two; this relies on the panel keeping its
    // size while the pages change.
    QImage sheet(shots[0].width() * 2, shots[0].height() * 2, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is turned into a pixmap.
        QPainter painter(&sheet);
        // Shot i goes to column i % 2 and row i / 2: shot 1 lands at the top right, shot 2 at the
        // bottom left.
        for (size_t i = 0; i < shots.size(); ++i)
            painter.drawImage(int(i % 2) * shots[0].width(), int(i / 2) * shots[0].height(), shots[i]);
    }
    QLabel picture;
    picture.setPixmap(QPixmap::fromImage(sheet));
    picture.resize(sheet.size());
    SaveScreenshot(picture, QStringLiteral("BottomPanelPages"));
}
