// Building a tree page into nodes: group levels, the all-records and other nodes, the
// folders, play-lists and filters pages, building on expansion, and which field changes
// need a rebuild.
#include "TreeTestSupport.h"

#include "browse/KXFilters.h"
#include "catalogue/KXNotifications.h"

#include <gtest/gtest.h>

namespace {

// Each test binds the tree to a page of the test document and rebuilds it. Pages 0, 1 and 2 are
// folders, play-lists and filters; AddPage returns the index of a page made from levels.
class BaseKXTreeTest : public ::testing::Test
{
protected:
    TTreeTestDocument Doc;
    TBaseKXTree Tree;

    void Build(int pageIndex)
    {
        // Binding comes first because the rebuild reads the page the tree is bound to.
        Doc.Bind(Tree, pageIndex);
        Tree.RebuildTree();
    }
};

TEST_F(BaseKXTreeTest, GroupsTwoLevelsAheadAndTheRestOnExpansion)
{
    Build(Doc.AddPage({Level(fkxArtist), Level(fkxAlbum), Level(fkxDate)}));
    const TKXTreeNode* root = Tree.Nodes().Root();
    // The collector orders by the Russian collation: Cyrillic before Latin.
    EXPECT_EQ(Titles(root), (QStringList{"Аквариум", "ДДТ", "Кино", "AC\\DC"}));
    TKXTreeNode* kino = ChildTitled(root, "Кино");
    ASSERT_TRUE(kino);
    EXPECT_EQ(kino->Data.NodeType, fkxArtist);
    EXPECT_EQ(kino->Data.Item.size(), 4u);
    // Set because the albums below the artist were made together with it, even though the artist
    // is still closed.
    EXPECT_TRUE(kino->Data.SubLevelIsBuided);
    EXPECT_EQ(Titles(kino), (QStringList{"Группа крови", "Звезда по имени Солнце"}));
    // The album nodes exist, their year level is made when the artist opens.
    TKXTreeNode* album = kino->Child(0);
    EXPECT_FALSE(album->Data.SubLevelIsBuided);
    EXPECT_FALSE(album->HasChildren());
    // Opening a node builds its grandchildren, so the year appears under the album while the album
    // itself is still closed.
    Tree.ExpandNode(kino);
    EXPECT_TRUE(kino->Expanded());
    EXPECT_EQ(Titles(album), QStringList{"1988"});
    // Beyond the last level nothing is made.
    Tree.ExpandNode(album);
    EXPECT_FALSE(album->Child(0)->HasChildren());
}

TEST_F(BaseKXTreeTest, APageWithoutLevelsOrWithoutPageGivesAnEmptyTree)
{
    Build(Doc.AddPage({}));
    EXPECT_EQ(Tree.Nodes().TopCount(), 0);
    // -1 stands for no page at all; the rebuild then leaves the tree empty.
    Tree.KXReindex(-1);
    Tree.RebuildTree();
    EXPECT_EQ(Tree.Nodes().TopCount(), 0);
}

TEST_F(BaseKXTreeTest, SingleGroupLevelsFollowShowSingleItem)
{
    // Every album of ДДТ is one group: without ShowSingleItem the artist gets no children.
    for (const bool showSingle : {false, true}) {
        TBaseKXTree tree;
        // The zero is the group size limit of the level, so no album falls into the other group
        // and only showSingle decides.
        Doc.Bind(tree, Doc.AddPage({Level(fkxArtist), Level(fkxAlbum, 0, showSingle)}));
        tree.RebuildTree();
        const TKXTreeNode* ddt = ChildTitled(tree.Nodes().Root(), "ДДТ");
        ASSERT_TRUE(ddt);
        EXPECT_EQ(ddt->HasChildren(), showSingle) << showSingle;
    }
}

TEST_F(BaseKXTreeTest, AllRecordsFirstOtherLastAndDescendingInBetween)
{
    // With a limit of 1, groups of at most one record are gathered in the other node. Кино with 4
    // records stays, and the three single-track artists make up the 3 records there.
    TKXTreeLevelPropertys artists = Level(fkxArtist, 1);
    artists.SortDirection = -1;
    // The 4 asks for the all-records node, which stays on top despite the descending order.
    Build(Doc.AddPage({artists}, 4));
    const TKXTreeNode* root = Tree.Nodes().Root();
    // Artists of one track fall into the other group.
    EXPECT_EQ(Titles(root), (QStringList{"\"Все записи\"", "Кино", "\"Разное\""}));
    const TKXTreeNode* all = root->Child(0);
    EXPECT_EQ(all->Data.NodeType, kxtnAllItems);
    EXPECT_EQ(all->Data.Item.size(), Doc.Items.size());
    EXPECT_EQ(root->Child(2)->Data.NodeType, kxtnOther);
    EXPECT_EQ(root->Child(2)->Data.Item.size(), 3u);

    // Records that only fall into the other group make no other node without a sibling.
    TBaseKXTree lonely;
    // No artist has more than 10 records, so all would land in the other node, and the tree stays
    // empty.
    Doc.Bind(lonely, Doc.AddPage({Level(fkxArtist, 10)}));
    lonely.RebuildTree();
    EXPECT_EQ(lonely.Nodes().TopCount(), 0);
    // The all-records node counts as a sibling.
    TBaseKXTree withAll;
    Doc.Bind(withAll, Doc.AddPage({Level(fkxArtist, 10)}, 4));
    withAll.RebuildTree();
    EXPECT_EQ(Titles(withAll.Nodes().Root()), (QStringList{"\"Все записи\"", "\"Разное\""}));
}

TEST_F(BaseKXTreeTest, TemplateLevelsAndThePageFilterOfTheTopLevel)
{
    // A template's list index is turned into an item ID, so that a level can hold either a field
    // or a template; the nodes then carry that ID as their type.
    const int templateID = TKXFormatStrList::ListIdxToItemID(Doc.Pages().FormatStrList().Add("%2 (%3)"));
    TKXFilter* filter = Doc.Document->FilterList()->Add("Кино");
    filter->AddFrame(fkxArtist, "Кино", 0, 0, 0, 0, fmoEquals, false, false);
    filter->Refresh();
    // The page refers to its filter by name. Only Кино passes, and its two albums give two
    // distinct "%2 (%3)" titles.
    Build(Doc.AddPage({Level(templateID)}, 0, "Кино"));
    const TKXTreeNode* root = Tree.Nodes().Root();
    ASSERT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(root->Child(0)->Data.NodeType, templateID);
    EXPECT_TRUE(root->Child(0)->Data.Title.startsWith("Кино"));
}

TEST_F(BaseKXTreeTest, FoldersPageShowsDrivesFoldersAndTheLooseFiles)
{
    Build(0);
    const TKXTreeNode* root = Tree.Nodes().Root();
    ASSERT_EQ(root->ChildCount(), 1); // one drive type
    TKXTreeNode* driveType = root->Child(0);
    EXPECT_EQ(driveType->Data.NodeType, kxtnDriveType);
    // The drive is already there before anything is expanded, as two levels are built at once.
    ASSERT_EQ(driveType->ChildCount(), 1);
    TKXTreeNode* drive = driveType->Child(0);
    EXPECT_EQ(drive->Data.NodeType, kxtnDriveName);
    EXPECT_TRUE(drive->Data.Title.startsWith("C"));
    // The nodes are opened from the top down, because each expansion makes only the next missing
    // level.
    Tree.ExpandNode(driveType);
    Tree.ExpandNode(drive);
    TKXTreeNode* music = drive->Child(0);
    Tree.ExpandNode(music);
    EXPECT_EQ(Titles(music), (QStringList{"Аквариум", "ДДТ", "Кино", "AC-DC"})) << Titles(music).join("|").toStdString();
    // Кино holds a file beside its album folders: that file's node comes first.
    TKXTreeNode* kino = ChildTitled(music, "Кино");
    Tree.ExpandNode(kino);
    EXPECT_EQ(Titles(kino), (QStringList{"Содержимое \"Кино\" без вложений", "Группа крови", "Звезда"}));
    // Only the file lying directly in the folder counts, not those in the album folders.
    EXPECT_EQ(kino->Child(0)->Data.Item.size(), 1u);
    EXPECT_EQ(kino->Child(0)->Data.ImgIdx, 43);
    // A folder with only files has no such node.
    TKXTreeNode* acdc = ChildTitled(music, "AC-DC");
    Tree.ExpandNode(acdc);
    EXPECT_FALSE(acdc->HasChildren());
}

TEST_F(BaseKXTreeTest, PlayListsPageNestsNamesAndDropsCaseTwins)
{
    TDBPlayLists& lists = *Doc.DB().PlayLists();
    // Each list takes the first records of the document, so its size tells in the checks below
    // which list a node came from.
    const auto add = [&](const QString& name, int items) {
        TCustomDBPlayList list(&Doc.DB(), idumDelete, nullptr,
                               TDBFieldIDList(Doc.Items.begin(), Doc.Items.begin() + items));
        list.SetName(name);
        lists.Add(list);
    };
    // A backslash in the name separates folders: this is the list Best in the folder Rock.
    add("Rock\\Best", 2);
    add("Rock\\Old\\Кино", 1);
    add("Любимое", 3);
    add("любимое", 1);
    Build(1);
    const TKXTreeNode* root = Tree.Nodes().Root();
    // Folders come before lists, so Rock precedes Любимое although Cyrillic otherwise sorts before
    // Latin.
    EXPECT_EQ(Titles(root), (QStringList{"Rock", "Любимое"}));
    const TKXTreeNode* rock = root->Child(0);
    EXPECT_EQ(rock->Data.NodeType, kxtnPlayListFolder);
    // The folder joins the records of its lists, 2 + 1, and keeps repeats: both lists hold the
    // first record of the document.
    EXPECT_EQ(rock->Data.Item.size(), 3u);
    EXPECT_EQ(Titles(rock), (QStringList{"Old", "Best"}));
    EXPECT_EQ(root->Child(1)->Data.NodeType, kxtnPlayList);
    EXPECT_EQ(root->Child(1)->Data.Item.size(), 3u); // the first of the twins
    // Old already exists, but its own list is made only when Rock opens.
    Tree.ExpandNode(root->Child(0));
    EXPECT_EQ(Titles(rock->Child(0)), QStringList{"Кино"});
}

TEST_F(BaseKXTreeTest, AFilterIsNeverShownBelowItself)
{
    Doc.Document->FilterList()->Add("Рок");
    Doc.Document->FilterList()->Add("Поп");
    Build(2);
    const TKXTreeNode* root = Tree.Nodes().Root();
    // Filters keep the order in which they were added; sorting by name would put Поп first.
    EXPECT_EQ(Titles(root), (QStringList{"Рок", "Поп"}));
    EXPECT_EQ(Titles(root->Child(0)), QStringList{"Поп"});
    Tree.ExpandNode(root->Child(0));
    // This Поп lies below Рок, so both filters are already used on the path and nothing is left to
    // nest.
    EXPECT_FALSE(root->Child(0)->Child(0)->HasChildren());
}

TEST_F(BaseKXTreeTest, OnlyFieldsThePageUsesNeedARebuild)
{
    const int templateID = TKXFormatStrList::ListIdxToItemID(Doc.Pages().FormatStrList().Add("%3"));
    TKXFilter* filter = Doc.Document->FilterList()->Add("Годы");
    filter->AddFrame(fkxDate, "1988", 0, 0, 0, 0, fmoEquals, false, false);
    Doc.Bind(Tree, Doc.AddPage({Level(fkxArtist), Level(templateID)}, 0, "Годы"));
    struct Case
    {
        int page;
        TFieldSet fields;
        bool rebuild;
    };
    // Kept because the loop moves the tree to other pages and the last check returns to this one.
    const int user = Tree.KXPageIndex();
    const std::vector<Case> cases = {
        {user, {fkxArtist}, true},       {user, {fkxAlbum}, true},  // %3 is the album
        {user, {fkxDate}, true},                                     // the page filter's field
        {user, {fkxComment}, false},     {user, {fkxHiden}, false}, // hidden records are shown
        {0, {fkxFileName}, true},        {0, {fkxComment}, false},
        {1, {fkxArtist}, false},         {2, {fkxComment}, true},
    };
    for (const Case& c : cases) {
        // Only the page changes, without a rebuild: the answer comes from the page's settings, not
        // from existing nodes.
        Tree.KXReindex(c.page);
        EXPECT_EQ(Tree.FieldSetInTreeLevels(c.fields), c.rebuild) << c.page << " " << int(c.fields.front());
    }
    // Once hidden records are left out, a change of this field adds or removes records in the
    // tree, so it now needs a rebuild.
    Doc.DB().SetShowHiden(false);
    Tree.KXReindex(user);
    EXPECT_TRUE(Tree.FieldSetInTreeLevels({fkxHiden}));
}

TEST_F(BaseKXTreeTest, RebuildKeepsWhatWasOpenAndTellsTheCatalogue)
{
    Build(Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)}));
    TKXTreeNodes& nodes = Tree.Nodes();
    TKXTreeNode* kino = ChildTitled(nodes.Root(), "Кино");
    Tree.ExpandNode(kino);
    nodes.SetSelected(kino->Child(1), true);
    nodes.SetFocusedNode(kino->Child(1));

    // Constructed after the first build, so it records only the reasons sent by the second
    // rebuild.
    struct TListener : TKXDBControlsNotificator
    {
        std::vector<uint32_t> Reasons;
        void KXDB_Notify(TKXDataBase*, uint32_t reason, void*, void*) override { Reasons.push_back(reason); }
    } listener;
    Tree.RebuildTree();
    EXPECT_EQ(listener.Reasons, (std::vector<uint32_t>{kxnTreeCleared, kxnTreeRebuilt}));
    // Looked up again by title, since the rebuild clears the tree and makes new nodes; the nodes
    // reference stays valid.
    kino = ChildTitled(nodes.Root(), "Кино");
    EXPECT_TRUE(kino->Expanded());
    // An assertion, because front() on an empty selection below would be undefined.
    ASSERT_EQ(nodes.SelectedCount(), 1);
    EXPECT_EQ(nodes.Selection().front()->Data.Title, "Звезда по имени Солнце");
    EXPECT_EQ(nodes.FocusedNode(), nodes.Selection().front());
}

} // namespace
