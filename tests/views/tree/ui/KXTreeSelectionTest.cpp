// What a tree's selection stands for: kind codes, the selected records, title paths (with
// titles holding "\"), the path of a record's node and folder paths.
#include "views/tree/ui/KXTreeSelection.h"

#include "../TreeTestSupport.h"

#include "browse/KXFilters.h"

#include <gtest/gtest.h>

namespace {

// Checks the functions that turn selected tree nodes into records, kind codes, paths and texts, on
// a bare tree without a widget. A test adds the filters and page it needs, calls Build to bind the
// tree to that page and create its nodes, then selects nodes or looks them up. Filters and pages
// have to exist before Build, as the nodes are made from them there. Paths are tested in both
// directions, from a node or record to a path and from a path back to the node.
class TreeSelectionTest : public ::testing::Test
{
protected:
    TTreeTestDocument Doc;
    TBaseKXTree Tree;

    void Build(int pageIndex)
    {
        // Binding comes first: it gives the tree the page and records from which the rebuild makes
        // nodes.
        Doc.Bind(Tree, pageIndex);
        Tree.RebuildTree();
    }
    TKXTreeNode* Top(const QString& title) { return ChildTitled(Tree.Nodes().Root(), title); }
    // The record of the sample file whose path ends so.
    TDBFieldID Song(const QString& pathEnd)
    {
        // The first match wins, so the ending has to be long enough to be unique, such as the
        // folder with the file name. Null when nothing matches.
        for (TDBFieldID id : Doc.Items)
            if (Doc.DB().FieldAsString(fkxFilePath, id, true).endsWith(pathEnd))
                return id;
        return nullptr;
    }
};

TEST_F(TreeSelectionTest, KindCodeFollowsTheSelection)
{
    Build(Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)}));
    TKXTreeNodes& nodes = Tree.Nodes();
    // Nothing selected gives M, one field node gives its own type, several nodes give P, and a
    // template level gives O.
    EXPECT_EQ(SelectionKindCode(nodes), 'M');
    nodes.SetSelected(Top("Кино"), true);
    EXPECT_EQ(SelectionKindCode(nodes), uint8_t(fkxArtist));
    nodes.SetSelected(Top("ДДТ"), true);
    EXPECT_EQ(SelectionKindCode(nodes), 'P');
    nodes.ClearSelection();
    // The type is overwritten in the built node, which spares the test a page with a template.
    Top("ДДТ")->Data.NodeType = -3; // a template level
    nodes.SetSelected(Top("ДДТ"), true);
    EXPECT_EQ(SelectionKindCode(nodes), 'O');
}

TEST_F(TreeSelectionTest, OverlappingNodesGiveEachRecordOnceInSelectionOrder)
{
    Build(Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)}));
    TKXTreeNode* kino = Top("Кино");
    TKXTreeNode* album = kino->Child(0);
    Tree.Nodes().SetSelected(album, true);
    // With a single node the order is that of the node's own records.
    EXPECT_EQ(TreeSelectedItems(Tree), album->Data.Item);
    Tree.Nodes().SetSelected(kino, true);
    // The album was selected first, so its records lead; from the artist come just those not
    // listed yet, although the artist node holds the album's records too.
    TDBFieldIDList expected = album->Data.Item;
    for (TDBFieldID id : kino->Data.Item)
        if (std::find(expected.begin(), expected.end(), id) == expected.end())
            expected.push_back(id);
    EXPECT_EQ(TreeSelectedItems(Tree), expected);
}

TEST_F(TreeSelectionTest, FilterNodesGetTheirRecordsWhenSelected)
{
    // Page 2 lists the filters, so this one must be added before Build for its node to appear.
    TKXFilter* filter = Doc.Document->FilterList()->Add("Только Кино");
    filter->AddFrame(fkxArtist, "Кино", 0, 0, 0, 0, fmoEquals, false, false);
    Build(2);
    TKXTreeNode* node = Top("Только Кино");
    ASSERT_TRUE(node);
    Tree.Nodes().SetSelected(node, true);
    const TDBFieldIDList items = TreeSelectedItems(Tree);
    EXPECT_EQ(items.size(), 4u);
    for (TDBFieldID id : items)
        EXPECT_EQ(Doc.DB().FieldAsString(fkxArtist, id, true), "Кино");
}

TEST_F(TreeSelectionTest, PathsMatchTitlesHoldingBackslashes)
{
    TKXTreeLevels levels{Level(fkxArtist), Level(fkxAlbum), Level(fkxDate)};
    // Set on all three levels so that the lower-case path among the cases fails at its first part.
    for (TKXTreeLevelPropertys& level : levels)
        level.CaseSens = true;
    Build(Doc.AddPage(levels));
    struct Case { QString Path; QString Found; };
    // Titles may hold the separator, so a path cannot simply be split at backslashes. The first
    // case reads as AC\DC, then Back in Black, then 1980. A closing backslash is optional. When a
    // later part is missing the deepest node reached is the answer; when the first part is missing
    // there is none.
    const std::vector<Case> cases = {
        {"AC\\DC\\Back in Black\\1980\\", "1980"},
        {"AC\\DC", "AC\\DC"},
        {"Кино\\Нет такого альбома", "Кино"},     // the second part is missing
        {"Кино\\Звезда по имени Солнце\\1989", "1989"},
        {"кино\\Группа крови", QString()},        // these levels keep case
        {"Нет такого\\Кино", QString()},          // the first part is missing
        {"AC", QString()},                         // a part of a title is no title
    };
    for (const Case& c : cases) {
        TKXTreeNode* found = FindTreePath(Tree, c.Path);
        EXPECT_EQ(found ? found->Data.Title : QString(), c.Found) << c.Path.toStdString();
    }
    // The history keeps the path of a node with the backslash in its title, and it leads back.
    TKXTreeNode* album = FindTreePath(Tree, "AC\\DC\\Back in Black");
    ASSERT_TRUE(album);
    EXPECT_EQ(TreeNodePath(album), "AC\\DC\\Back in Black\\");
    // Compares the node itself, not its title, so the round trip must end at the very same place.
    EXPECT_EQ(FindTreePath(Tree, TreeNodePath(album)), album);
}

TEST_F(TreeSelectionTest, CaseFollowsTheLevel)
{
    TKXTreeLevels levels{Level(fkxArtist), Level(fkxAlbum)};
    levels[0].CaseSens = false;
    levels[1].CaseSens = true;
    Build(Doc.AddPage(levels));
    // The first part matches without regard to case, the second differs in its first letter on a
    // level that keeps case, so the search stops at the artist.
    TKXTreeNode* found = FindTreePath(Tree, "кино\\группа крови");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Data.Title, "Кино"); // the album level keeps case
}

TEST_F(TreeSelectionTest, ARecordsPathLeadsToItsNode)
{
    const int page = Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)});
    Build(page);
    // The folder is spelled with a hyphen while the artist holds a backslash; the expected path
    // has the backslash, so it comes from the fields and not from the file's folder.
    const TDBFieldID acdc = Song("AC-DC\\01.mp3");
    EXPECT_TRUE(ItemBelongsToTree(Tree, acdc));
    TKXTreeNode* node = FindTreePath(Tree, ItemTreePath(Tree, acdc));
    ASSERT_TRUE(node);
    EXPECT_EQ(TreeNodePath(node), "AC\\DC\\Back in Black\\");
}

TEST_F(TreeSelectionTest, ARecordThePageFilterExcludesIsNotInTheTree)
{
    TKXFilter* filter = Doc.Document->FilterList()->Add("Только Кино");
    filter->AddFrame(fkxArtist, "Кино", 0, 0, 0, 0, fmoEquals, false, false);
    // The page refers to the filter by name, so the two strings must agree.
    Build(Doc.AddPage({Level(fkxArtist)}, 0, QStringLiteral("Только Кино")));
    // Membership is asked for a record, not a node: the filter passes this artist and excludes the
    // other.
    EXPECT_TRUE(ItemBelongsToTree(Tree, Song("Кино\\бонус.mp3")));
    EXPECT_FALSE(ItemBelongsToTree(Tree, Song("Актриса Весна\\01.mp3")));
}

TEST_F(TreeSelectionTest, FoldersPageGivesFilePathsAndFindsARecordsFolder)
{
    Build(0);
    const TDBFieldID song = Song("Кино\\Звезда\\01.mp3");
    TKXTreeNode* folder = FindTreePath(Tree, ItemTreePath(Tree, song));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Data.Title, "Звезда");
    // A file path has no closing backslash, unlike the path of titles that TreeNodePath gives.
    EXPECT_EQ(TreeNodeFilePath(Tree.Nodes(), folder), "C:\\Музыка\\Кино\\Звезда");
    TKXTreeNode* kino = folder->Parent();
    TKXTreeNode* direct = kino->Child(0); // the files lying in Кино itself
    // The image index tells this node apart from a real subfolder. Its file path is that of its
    // parent, without a part of its own.
    ASSERT_EQ(direct->Data.ImgIdx, 43);
    EXPECT_EQ(TreeNodeFilePath(Tree.Nodes(), direct), "C:\\Музыка\\Кино");
    // The root stands for no folder and gives an empty path.
    EXPECT_EQ(TreeNodeFilePath(Tree.Nodes(), Tree.Nodes().Root()), QString());
}

TEST_F(TreeSelectionTest, StatisticsTextCountsDurationAndSize)
{
    Build(Doc.AddPage({Level(fkxArtist)}));
    TKXTreeNode* kino = Top("Кино");
    const QString text = AdditionalNodeText(Tree, kino, AdTxtFmt);
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Композиций - 4");
    // Only the form of the second line is checked, two values in brackets parted by a comma, not
    // the values themselves.
    EXPECT_TRUE(lines[1].startsWith('(') && lines[1].contains(", ") && lines[1].endsWith(')')) << text.toStdString();
    // The node holds its statistics once the text has been asked for, with the same count as in
    // the first line.
    ASSERT_TRUE(kino->Data.ItemStatistics);
    EXPECT_EQ(kino->Data.ItemStatistics->ItemsCount, 4u);
    // A null node is allowed and gives empty text.
    EXPECT_EQ(AdditionalNodeText(Tree, nullptr, AdTxtFmt), QString());
}

} // namespace
