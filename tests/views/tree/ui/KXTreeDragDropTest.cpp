// Drops onto a catalogue tree, synthesised as the window system delivers them: records from a
// list written into group nodes along their path (one undo step), added to play lists through
// their duplicate rule, new play lists asked for beside play lists and on folders, play lists
// moved between folders, records handed to the folders page, files from the file manager only
// passed on; and a drag of tree nodes, which a list takes as rows.
#include "views/tree/ui/KXTreeView.h"

#include "views/tree/ui/TreeDropRules.h"

#include "../../list/ListTestSupport.h"
#include "../TreeTestSupport.h"

#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXNotifications.h"
#include "views/list/KXListClipboard.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Drives a real tree widget and a list on one host window with hand-made Qt drag events, then
// checks what a drop did to the records, the play lists, the undo list and the rows of the source
// list. A test shows a page of the tree, fills and selects the list, and calls Drop, which turns a
// node into a point, names the source control and sends an enter and a drop. Group pages write
// into the catalogue themselves, while new play lists, folders and files are passed to callbacks
// that the tests set. The last test calls the rule function directly on bare nodes, without
// events.
enum TWhere { Onto, Above };

class TreeDragDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode is a global, so TearDown has to set it back, or tests run afterwards in the
        // same process would inherit this one.
        DefaultPlayListDupMode = pldupAcept;
        Host.resize(900, 500);
        View = new TKXTreeView(Doc.Document.get(), nullptr, &Host);
        View->setGeometry(0, 0, 400, 500);
        List = new TKXList(Doc.Document.get(), &Host);
        List->setGeometry(400, 0, 500, 500);
        // The rows need a laid-out, visible widget before Drop can ask for their rectangles.
        Host.show();
        QApplication::processEvents();
    }
    void TearDown() override { DefaultPlayListDupMode = pldupUserQuery; }

    void Show(int pageIndex)
    {
        // The page is chosen before the records are set, so the nodes are built from that page's
        // levels.
        View->Tree().KXReindex(pageIndex);
        View->SetItems(Doc.Items, false);
    }
    TKXTreeNode* Top(const QString& title) { return ChildTitled(View->Tree().Nodes().Root(), title); }
    TKXTreeNode* Open(TKXTreeNode* node)
    {
        // Children have to be visible before Drop aims at them: a row under a collapsed parent has
        // an empty rectangle. The node is handed back so that calls can be nested.
        View->expand(View->IndexOfNode(node));
        return node;
    }
    void ListRows(const TDBFieldIDList& rows)
    {
        // The wait comes before selectAll, because rows that are not filled in yet could not be
        // selected. The helper returns void because ASSERT_TRUE needs that.
        List->SetItems(rows, kxlkAll, nullptr, "Все");
        ASSERT_TRUE(WaitForFill(*List));
        List->selectAll();
    }
    // The record of a sample track, by its place in SampleTracks.
    TDBFieldID Track(int index)
    {
        // Matches by file path, so the result does not depend on the order of Doc.Items and still
        // holds after more records are added. Gives null when no record has that path.
        for (const TDBFieldID id : Doc.Items)
            if (Doc.DB().FieldAsString(fkxFilePath, id, true) == SampleTracks()[size_t(index)].Path)
                return id;
        return nullptr;
    }

    // Enters and drops on the node (nil: below every row); true when the tree took the drop.
    bool Drop(QWidget* source, const TKXTreeNode* node, TWhere where, Qt::KeyboardModifiers keys = Qt::NoModifier,
              QMimeData* data = nullptr)
    {
        // Stands in for the payload when the caller gives none; a list or tree is then recognised
        // through the drag source control alone.
        QMimeData empty;
        // Two pixels above the bottom edge, which is below every row as long as the rows do not
        // fill the viewport. It is used when node is null, and where then has no effect.
        QPoint at(10, View->viewport()->height() - 2);
        if (node) {
            const QRect rect = View->visualRect(View->IndexOfNode(node));
            // The vertical place decides the drop mode: the middle of the row means onto the node,
            // its top edge means beside it.
            at = QPoint(rect.left() + 5, where == Onto ? rect.center().y() : rect.top());
        }
        // Set before the enter event, since the tree may already judge the source there, and
        // cleared after the drop so that no pointer to a list local to a test is left behind.
        SetDragSourceControl(source);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data ? data : &empty, Qt::LeftButton, keys);
        QApplication::sendEvent(View->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data ? data : &empty, Qt::LeftButton, keys);
        QApplication::sendEvent(View->viewport(), &drop);
        SetDragSourceControl(nullptr);
        return drop.isAccepted();
    }

    // Declared before Host and so destroyed after it: Host deletes the tree and the list, which
    // were built on this document.
    TTreeTestDocument Doc;
    QWidget Host;
    TKXTreeView* View = nullptr; // owned by Host
    TKXList* List = nullptr;     // owned by Host
};

TEST_F(TreeDragDropTest, DropOntoAGroupNodeWritesTheValuesUpItsPathAsOneUndoStep)
{
    Show(Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)}));
    // The artist is opened first because the album row is the target and must be on screen.
    TKXTreeNode* blood = ChildTitled(Open(Top("Кино")), "Группа крови");
    ASSERT_NE(blood, nullptr);
    const TDBFieldID ddt = Track(4), aquarium = Track(6);
    ListRows({ddt, aquarium});

    EXPECT_TRUE(Drop(List, blood, Onto));
    for (const TDBFieldID id : {ddt, aquarium}) {
        EXPECT_EQ(Doc.DB().FieldAsString(fkxAlbum, id, false), "Группа крови");
        EXPECT_EQ(Doc.DB().FieldAsString(fkxArtist, id, false), "Кино") << "the artist above the album too";
    }
    ASSERT_EQ(View->UndoList().Count(), 2);
    // Two records times two levels, album and artist, make four stored values in the single step.
    // With one drop done the list counts 2, and the step is read at index 1.
    EXPECT_EQ(View->UndoList().Values(1).Count(), 4);
    // One call has to bring back both fields of both records; one field is checked on each.
    View->cbUndo();
    EXPECT_EQ(Doc.DB().FieldAsString(fkxArtist, ddt, false), "ДДТ");
    EXPECT_EQ(Doc.DB().FieldAsString(fkxAlbum, aquarium, false), "Радио Африка");

    // Records dropped onto their own album change nothing, and the drop is still a step.
    ListRows({Track(0)});
    EXPECT_TRUE(Drop(List, blood, Onto));
    EXPECT_EQ(Doc.DB().FieldAsString(fkxAlbum, Track(0), false), "Группа крови");
    EXPECT_EQ(View->UndoList().Count(), 2) << "the redo tail went, the new step came";
    // Count alone could not tell the undone step from the new one, as it is 2 in both cases; being
    // able to undo shows that the new step is there.
    EXPECT_TRUE(View->cbCanUndo());

    // Only onto the node: beside it, or below every row, nothing is taken.
    EXPECT_FALSE(Drop(List, blood, Above));
    EXPECT_FALSE(Drop(List, nullptr, Onto));

    // Records of another catalogue mean nothing here.
    TTreeTestDocument elsewhere;
    // Has no parent and lives on the stack, after the document it shows, so it goes first.
    TKXList foreign(elsewhere.Document.get());
    foreign.SetItems(elsewhere.Items, kxlkAll, nullptr, "Все");
    ASSERT_TRUE(WaitForFill(foreign));
    foreign.selectAll();
    EXPECT_FALSE(Drop(&foreign, blood, Onto));
    // Both documents were made from the same samples, so equal albums in their last records show
    // that the refused drop wrote nothing.
    EXPECT_EQ(elsewhere.DB().FieldAsString(fkxAlbum, elsewhere.Items.back(), false),
              Doc.DB().FieldAsString(fkxAlbum, Doc.Items.back(), false));
}

TEST_F(TreeDragDropTest, ADropOfTenThousandRecordsIsOneUndoStep)
{
    std::vector<TTrack> many;
    // The number in the path keeps the records distinct, from 0.mp3 to 9999.mp3; the other fields
    // are equal.
    for (int i = 0; i < 10000; ++i)
        many.push_back({QStringLiteral("C:\\Сборник\\%1.mp3").arg(i), "Разные", "Сборник", "2000"});
    Doc.Add(many);
    Show(Doc.AddPage({Level(fkxGenre)}));
    const TDBFieldID rock = Track(0);
    // The sample records have no genre, so one is given a value to get a node to drop on. It is
    // written straight to the database and adds no undo step: the count after the drop is 2, as
    // after a single drop elsewhere.
    Doc.DB().ChangeFieldValue(fkxGenre, rock, "Рок");
    // Fills the tree again after the change, with this one record, so that the node for its genre
    // exists and is in view.
    View->SetItems({rock}, false);
    TDBFieldIDList dropped = Doc.Items;
    // The record already in the target node is left out, so that each dropped record really
    // changes its genre.
    std::erase(dropped, rock);
    ListRows(dropped);

    ASSERT_TRUE(Drop(List, Top("Рок"), Onto));
    EXPECT_EQ(View->UndoList().Count(), 2);
    // The page has one level, hence one stored value per dropped record.
    EXPECT_EQ(View->UndoList().Values(1).Count(), int(dropped.size()));
    EXPECT_EQ(Doc.DB().FieldAsString(fkxGenre, dropped.back(), false), "Рок");
    View->cbUndo();
    EXPECT_EQ(Doc.DB().FieldAsString(fkxGenre, dropped.back(), false), "");
}

class PlayListDropTest : public TreeDragDropTest
{
protected:
    // A backslash in the name separates folder and title. The local object is only a template for
    // Add, which returns an index; the pointer given back is the one held by the collection, and
    // it is good after the local is gone.
    TCustomDBPlayList* AddPlayList(const QString& name, const TDBFieldIDList& items)
    {
        TDBPlayLists& lists = *Doc.DB().PlayLists();
        TCustomDBPlayList list(&Doc.DB(), idumDelete, nullptr, items);
        list.SetName(name);
        return lists.GetItem(lists.Add(list));
    }
    TDBFieldIDList Rows() { return List->Items(); }
};

TEST_F(PlayListDropTest, APlayListNodeTakesRecordsByItsDuplicateRule)
{
    TCustomDBPlayList* evening = AddPlayList("Вечер", {Track(0)});
    Show(1);
    TKXTreeNode* node = Top("Вечер");
    ASSERT_NE(node, nullptr);
    // Replaces the rule on this play list itself, because the default from SetUp would accept the
    // duplicate without asking.
    evening->SetDuplicates(pldupUserQuery);
    int asked = 0;
    TKXMultiQueryParam answer;
    // The handler holds answer by reference and copies it when it is called, so a test step
    // changes the reply simply by assigning answer before its drop.
    Doc.DB().OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void*) {
        EXPECT_EQ(reason, kxqPlayListDuplicates);
        ++asked;
        param = answer;
    };

    // A cancelled duplicates question changes nothing: not the play list, not the list's rows.
    ListRows({Track(0), Track(1)});
    // Track(0) is already in the play list and Track(1) is not. Skipping gives up the whole drop,
    // so Track(1) stays out as well, yet the drop counts as accepted.
    answer.SkipCurrent = true;
    EXPECT_TRUE(Drop(List, node, Onto, Qt::ShiftModifier));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(evening->List, TDBFieldIDList{Track(0)});
    EXPECT_EQ(Rows().size(), 2u) << "a move that added nothing keeps its rows";

    // "Only new ones": the duplicate stays out, the move takes the rows from the list.
    answer = {};
    answer.Data = NotifyNumber(pldupIgnore);
    EXPECT_TRUE(Drop(List, node, Onto, Qt::ShiftModifier));
    EXPECT_EQ(evening->List, (TDBFieldIDList{Track(0), Track(1)}));
    // Both rows leave the list, including the duplicate that was not added a second time.
    EXPECT_TRUE(Rows().empty());

    // A copy keeps the rows.
    ListRows({Track(2)});
    // Track(2) is not in the play list yet, so it goes in whatever the rule says: two records
    // become three.
    answer = {};
    EXPECT_TRUE(Drop(List, node, Onto));
    EXPECT_EQ(evening->List.size(), 3u);
    EXPECT_EQ(Rows().size(), 1u);
    // The handler refers to locals of this test, while the database lives until the fixture is
    // destroyed.
    Doc.DB().OnDataQuery = nullptr;
}

TEST_F(PlayListDropTest, APlayListNodeRefusesItselfAndBesideItAsksForANewList)
{
    AddPlayList("Рок\\Лучшее", {Track(0)});
    AddPlayList("Рок\\Старое", {Track(1)});
    Show(1);
    TKXTreeNode* rock = Open(Top("Рок"));
    TKXTreeNode* best = ChildTitled(rock, "Лучшее");
    ASSERT_NE(best, nullptr);
    // The selected node is what a drag from the tree carries, so it must be selected before the
    // drop with View as source.
    View->selectionModel()->select(View->IndexOfNode(best), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(Drop(View, best, Onto)) << "a play-list node onto itself";

    QStringList paths;
    // Null at first: the handler then reports that no play list was made. The later step points it
    // to a real one.
    TCustomDBIDList* made = nullptr;
    View->OnGetNewPlayList = [&](TKXTreeView*, const QString& path, const QString& name, const TDBFieldIDList& items,
                                 TCustomDBIDList*& playList) {
        paths << path;
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(items.empty());
        playList = made;
    };
    ListRows({Track(3), Track(4)});
    EXPECT_TRUE(Drop(List, ChildTitled(rock, "Старое"), Above));
    EXPECT_EQ(paths, QStringList{"Рок\\"}) << "the folder of the play list beside the drop";
    // A moving drop onto a folder takes the rows from the list only when a play list was made.
    EXPECT_TRUE(Drop(List, rock, Onto, Qt::ShiftModifier));
    EXPECT_EQ(Rows().size(), 2u);
    // Any non-null pointer tells the tree that a play list was made, and the rows then leave the
    // list. The handler passes only the address, and the object stays owned by this test.
    TCustomDBPlayList fresh(&Doc.DB(), idumDelete, nullptr);
    made = &fresh;
    EXPECT_TRUE(Drop(List, rock, Above, Qt::ShiftModifier));
    EXPECT_EQ(paths.last(), "\\") << "beside a top-level folder: the root";
    EXPECT_TRUE(Rows().empty());
}

TEST_F(PlayListDropTest, PlayListsDraggedOntoAFolderMoveIntoItUnlessTheNameIsTaken)
{
    // Two play lists share a title in different folders, so both cannot move into a third one.
    TCustomDBPlayList* first = AddPlayList("А\\Хиты", {Track(0)});
    TCustomDBPlayList* second = AddPlayList("Б\\Хиты", {Track(1)});
    AddPlayList("В\\Другое", {Track(2)});
    Show(1);
    TKXTreeNode* a = Open(Top("А"));
    TKXTreeNode* b = Open(Top("Б"));
    View->selectionModel()->select(View->IndexOfNode(ChildTitled(a, "Хиты")), QItemSelectionModel::ClearAndSelect);
    // Select adds to the selection where ClearAndSelect would replace it, and the order matters:
    // the first one selected gets the name in the target folder.
    View->selectionModel()->select(View->IndexOfNode(ChildTitled(b, "Хиты")), QItemSelectionModel::Select);
    ASSERT_TRUE(View->PLOnlySelected());
    ASSERT_EQ(View->PLSelectedLists().size(), 2u);

    EXPECT_TRUE(Drop(View, Top("В"), Onto));
    EXPECT_EQ(first->Name(), "В\\Хиты");
    EXPECT_EQ(second->Name(), "Б\\Хиты") << "the second of two equal names stays";

    // The play list that could not move is still selected, so it can be put into a group that does
    // not exist yet.
    View->PLChangeSelectedGroup("Сборники");
    EXPECT_EQ(second->Group(), "Сборники");
}

TEST_F(TreeDragDropTest, TheFoldersPageTakesRecordsOnFoldersAndOntoDrives)
{
    Show(0);
    // The levels here are drive type, drive, folder. Each parent is opened in turn so that the
    // rows aimed at below are visible.
    TKXTreeNode* drive = Open(Top(View->Tree().Nodes().Root()->Child(0)->Data.Title))->Child(0);
    TKXTreeNode* music = Open(drive)->Child(0);
    Open(music);
    QStringList paths;
    std::vector<bool> moves;
    View->OnFolderDrop = [&](TKXTreeView*, const QString& path, const TDBFieldIDList& items, bool move) {
        paths << path;
        moves.push_back(move);
        // Holds for the drops after the Shift drop too, so the tree leaves the row in the list and
        // the handler has to carry out the move.
        EXPECT_EQ(items.size(), 1u);
    };
    ListRows({Track(0)});
    EXPECT_FALSE(Drop(List, drive, Above)) << "beside a drive";
    EXPECT_TRUE(Drop(List, drive, Onto, Qt::ShiftModifier));
    EXPECT_TRUE(Drop(List, music, Above));
    EXPECT_TRUE(Drop(List, ChildTitled(music, "ДДТ"), Onto));
    // Three of the five drops arrive. The one above the music folder reports that folder itself,
    // and the paths end with a backslash.
    EXPECT_EQ(paths, (QStringList{"C:\\", "C:\\Музыка\\", "C:\\Музыка\\ДДТ\\"}));
    EXPECT_EQ(moves, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(Drop(List, View->Tree().Nodes().Root()->Child(0), Onto)) << "a drive-type node takes nothing";
}

TEST_F(TreeDragDropTest, FilesFromAFileManagerAreOnlyHandedOn)
{
    Show(Doc.AddPage({Level(fkxArtist)}));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/музыка/песня.mp3")});
    // The source control is null, as for a drag from another program, and OnDropFiles is not set
    // yet.
    EXPECT_FALSE(Drop(nullptr, Top("Кино"), Onto, Qt::NoModifier, &files)) << "nobody takes files";

    QStringList handed;
    View->OnDropFiles = [&](TKXTreeView*, const QStringList& names) { handed = names; };
    const int before = Doc.DB().Count();
    EXPECT_TRUE(Drop(nullptr, Top("Кино"), Onto, Qt::NoModifier, &files));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed.front().endsWith("песня.mp3"));
    EXPECT_EQ(Doc.DB().Count(), before) << "the tree itself adds nothing";
    QMimeData text;
    // Text that looks like a path is not a file URL, so it is refused even with a handler set.
    text.setText("C:\\x.mp3");
    EXPECT_FALSE(Drop(nullptr, Top("Кино"), Onto, Qt::NoModifier, &text));
}

TEST_F(TreeDragDropTest, ADragOfNodesCarriesTheirRecordsIntoAList)
{
    Show(Doc.AddPage({Level(fkxArtist)}));
    View->selectionModel()->select(View->IndexOfNode(Top("Кино")), QItemSelectionModel::ClearAndSelect);
    // The caller owns the data; it must outlive the events below, which hold just a pointer to it.
    std::unique_ptr<QMimeData> data(View->MakeDragData());
    TDBFieldIDList rows;
    ASSERT_TRUE(DecodeListRows(Doc.DB(), data.get(), rows));
    EXPECT_EQ(rows, Top("Кино")->Data.Item);
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(ReadListMimeFiles(data.get()).size(), 4) << "the files too, for the file manager";

    // Track(6) is by another artist, so the four dropped records are all new and the list ends
    // with five.
    List->SetItems({Track(6)}, kxlkAll, nullptr, "Все");
    ASSERT_TRUE(WaitForFill(*List));
    const QPoint at(10, List->viewport()->height() - 2);
    // No drag source control is set here: the list gets the records from the data alone.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(List->Items().size(), 5u);
}

TEST(TreeDropRulesTest, DragOverAnswers)
{
    TKXTreeNodes nodes;
    const auto node = [&](int32_t type) {
        TKXTreeNode* made = nodes.AddChild(nullptr);
        made->Data.NodeType = type;
        return made;
    };
    TKXTreeNode* drive = node(kxtnDriveName);
    TKXTreeNode* folder = node(kxtnFolder);
    TKXTreeNode* playListFolder = node(kxtnPlayListFolder);
    TKXTreeNode* artist = node(fkxArtist);
    TKXTreeNode* fileType = node(fkxFileType);
    TKXTreeNode* other = node(kxtnOther);
    TKXTreeNode* allItems = node(kxtnAllItems);
    // A negative node type marks a template level, which has no field that a drop could write.
    TKXTreeNode* templated = node(-2);

    struct TCase
    {
        const char* What;
        TKXTreeNode* Target;
        TTreeDropMode Mode;
        bool Shift, OnlyPlayLists, FromList;
        int Page;
        // Accept first, then Move.
        TTreeDropAnswer Expected;
    };
    // Drives accept on page 0 but not on page 5. On a play-list folder Shift moves records that
    // come from a list, but from a tree they are still copied; dragged play lists move there even
    // without Shift.
    const TCase cases[] = {
        {"drive onto", drive, tdmOnto, false, false, true, 0, {true, false}},
        {"drive beside", drive, tdmBeside, false, false, true, 0, {false, false}},
        {"drive on another page", drive, tdmOnto, false, false, true, 5, {false, false}},
        {"folder beside, shift moves", folder, tdmBeside, true, false, true, 0, {true, true}},
        {"play-list folder from a list", playListFolder, tdmOnto, false, false, true, 1, {true, false}},
        {"play-list folder, shift from a list", playListFolder, tdmOnto, true, false, true, 1, {true, true}},
        {"play-list folder, shift from a tree", playListFolder, tdmOnto, true, false, false, 1, {true, false}},
        {"play-list folder, play lists move", playListFolder, tdmBeside, false, true, false, 1, {true, true}},
        {"artist onto", artist, tdmOnto, false, false, true, 5, {true, false}},
        {"artist beside", artist, tdmBeside, false, false, true, 5, {false, false}},
        {"file type", fileType, tdmOnto, false, false, true, 5, {false, false}},
        {"other", other, tdmOnto, false, false, true, 5, {false, false}},
        {"all records", allItems, tdmOnto, false, false, true, 5, {false, false}},
        {"template level", templated, tdmOnto, false, false, true, 5, {false, false}},
    };
    for (const TCase& c : cases) {
        TTreeDragSource source;
        TTreeTestDocument doc;
        TKXList list(doc.Document.get());
        source.Items = &list;
        // Set by hand, so the same list object can also play the part of records dragged from a
        // tree.
        source.IsCatalogueList = c.FromList;
        source.OnlyPlayLists = c.OnlyPlayLists;
        const TTreeDropAnswer answer = TreeDragOver(source, c.Target, c.Mode, c.Shift, c.Page, false, false);
        EXPECT_EQ(answer.Accept, c.Expected.Accept) << c.What;
        // A refused drop must not report a move either.
        EXPECT_EQ(answer.Move, c.Expected.Accept && c.Expected.Move) << c.What;
    }
    // The last two arguments tell whether someone takes files and whether the drag holds files.
    // With both true even a null target, meaning no node, is accepted.
    EXPECT_FALSE(TreeDragOver({}, artist, tdmOnto, false, 5, false, true).Accept) << "files without a taker";
    EXPECT_TRUE(TreeDragOver({}, nullptr, tdmOnto, false, 5, true, true).Accept) << "files, anywhere";
}

} // namespace
