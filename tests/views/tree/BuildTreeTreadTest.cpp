// Building in the worker: the hand-over through the main thread's queue, a newer request
// voiding the older, a failed build, a tree destroyed or its records deleted while a build
// runs, and the open nodes coming back after the hand-over.
//
// Under ThreadSanitizer:
//   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//     -DCMAKE_CXX_FLAGS="-fsanitize=thread -g -O1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
//     (one command line)
//   cmake --build build-tsan --target views_tree_tests
//   QT_QPA_PLATFORM=offscreen build-tsan/tests/views/tree/views_tree_tests --gtest_filter='BuildTreeTread*'
#include "TreeTestSupport.h"

#include "views/tree/KXTree.h"
#include "views/tree/KXTreeNotificationList.h"

#include "catalogue/KXNotifications.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Runs the main thread's queue until the tree has no build left or the time is up.
bool WaitForHandOver(const TBaseKXTree& tree, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while ((tree.BuildRunning() || tree.UpdateCount() > 0) && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A voided worker's last call may still be queued.
    QCoreApplication::processEvents();
    return !tree.BuildRunning() && tree.UpdateCount() == 0;
}

// Many tracks, so that a build takes a little while.
std::vector<TTrack> ManyTracks(int count)
{
    std::vector<TTrack> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back({QStringLiteral("D:\\Сборник\\%1\\%2.mp3").arg(i % 97).arg(i), QStringLiteral("Артист %1").arg(i % 211),
                          QStringLiteral("Альбом %1").arg(i % 53), QString::number(1960 + i % 60)});
    return tracks;
}

class BuildTreeTreadTest : public ::testing::Test
{
protected:
    TTreeTestDocument Doc;
    int ArtistAlbum = Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)});
};

TEST_F(BuildTreeTreadTest, HandsTheNodesOverThroughTheQueue)
{
    TBaseKXTree tree;
    Doc.Bind(tree, ArtistAlbum);
    tree.RebuildTreeInThread();
    EXPECT_EQ(tree.UpdateCount(), 1);
    EXPECT_EQ(tree.Nodes().TopCount(), 0); // nothing before the main thread takes it over
    ASSERT_TRUE(WaitForHandOver(tree));
    EXPECT_EQ(Titles(tree.Nodes().Root()), (QStringList{"Аквариум", "ДДТ", "Кино", "AC\\DC"}));
    EXPECT_EQ(Titles(ChildTitled(tree.Nodes().Root(), "Кино")), (QStringList{"Группа крови", "Звезда по имени Солнце"}));
}

TEST_F(BuildTreeTreadTest, ANewerRequestVoidsTheOlder)
{
    Doc.Add(ManyTracks(20000));
    TBaseKXTree tree;
    Doc.Bind(tree, 0);
    tree.RebuildTreeInThread();
    tree.KXReindex(ArtistAlbum);
    tree.RebuildTreeInThread();
    ASSERT_TRUE(WaitForHandOver(tree));
    // Only the artist page's nodes arrive.
    ASSERT_GT(tree.Nodes().TopCount(), 0);
    EXPECT_EQ(tree.Nodes().Root()->Child(0)->Data.NodeType, fkxArtist);
}

TEST_F(BuildTreeTreadTest, ABuildOnTheMainThreadVoidsTheWorker)
{
    Doc.Add(ManyTracks(20000));
    TBaseKXTree tree;
    Doc.Bind(tree, 0);
    tree.RebuildTreeInThread(); // the tree is empty while the folders are built
    tree.KXReindex(ArtistAlbum);
    tree.RebuildTree();
    ASSERT_TRUE(WaitForHandOver(tree));
    EXPECT_EQ(tree.Nodes().Root()->Child(0)->Data.NodeType, fkxArtist);
}

TEST_F(BuildTreeTreadTest, AFailedBuildKeepsTheShownNodes)
{
    TBaseKXTree tree;
    Doc.Bind(tree, ArtistAlbum);
    tree.RebuildTree();
    const int shown = tree.Nodes().TopCount();
    // A level template with a character that names no field fails when it is rendered.
    const int broken = TKXFormatStrList::ListIdxToItemID(Doc.Pages().FormatStrList().Add("%Ж"));
    tree.KXReindex(Doc.AddPage({Level(broken)}));
    tree.RebuildTreeInThread();
    ASSERT_TRUE(WaitForHandOver(tree));
    EXPECT_EQ(tree.Nodes().TopCount(), shown);
    EXPECT_EQ(tree.Nodes().Root()->Child(0)->Data.NodeType, fkxArtist);
}

TEST_F(BuildTreeTreadTest, ATreeDestroyedDuringItsBuildWaitsAndGetsNothing)
{
    Doc.Add(ManyTracks(20000));
    auto tree = std::make_unique<TBaseKXTree>();
    Doc.Bind(*tree, ArtistAlbum);
    tree->RebuildTreeInThread();
    tree.reset();
    QCoreApplication::processEvents(); // the worker's queued call went with the tree
    SUCCEED();
}

TEST_F(BuildTreeTreadTest, OpenNodesComeBackAfterTheHandOver)
{
    TBaseKXTree tree;
    Doc.Bind(tree, Doc.AddPage({Level(fkxArtist), Level(fkxAlbum), Level(fkxDate)}));
    tree.RebuildTree();
    TKXTreeNodes& nodes = tree.Nodes();
    TKXTreeNode* kino = ChildTitled(nodes.Root(), "Кино");
    tree.ExpandNode(kino);
    tree.ExpandNode(kino->Child(0));
    nodes.SetSelected(kino->Child(0)->Child(0), true);
    nodes.SetFocusedNode(kino->Child(0)->Child(0));

    tree.RebuildTreeInThread();
    ASSERT_TRUE(WaitForHandOver(tree));
    kino = ChildTitled(nodes.Root(), "Кино");
    ASSERT_TRUE(kino);
    EXPECT_TRUE(kino->Expanded());
    EXPECT_TRUE(kino->Child(0)->Expanded());
    // The open year level was built by the worker.
    EXPECT_TRUE(kino->Child(0)->Data.SubLevelIsBuided);
    ASSERT_EQ(nodes.SelectedCount(), 1);
    EXPECT_EQ(nodes.Selection().front()->Data.Title, "1988");
    EXPECT_EQ(nodes.FocusedNode(), nodes.Selection().front());
}

TEST_F(BuildTreeTreadTest, DeletedRecordsStopTheBuildFirst)
{
    Doc.Add(ManyTracks(20000));
    TKXTreeNotificationList trees;
    TKXTree tree(&trees);
    tree.SetDataSet(Doc.Document.get());
    tree.KXReindex(ArtistAlbum);
    tree.FillTree(Doc.Items, false);
    tree.SetItems(Doc.Items); // a build runs while the records go
    ASSERT_TRUE(ChildTitled(tree.Nodes().Root(), "Кино"));
    TDBFieldIDList doomed;
    for (TDBFieldID id : Doc.Items)
        if (Doc.DB().FieldAsString(fkxArtist, id, true) == "Кино")
            doomed.push_back(id);
    Doc.DB().DelItems(doomed);
    ASSERT_TRUE(WaitForHandOver(tree));
    EXPECT_FALSE(ChildTitled(tree.Nodes().Root(), "Кино"));
    EXPECT_EQ(tree.Items().size(), Doc.Items.size() - doomed.size());
    EXPECT_TRUE(ChildTitled(tree.Nodes().Root(), "ДДТ"));
}

} // namespace

namespace {

TEST_F(BuildTreeTreadTest, AStandAloneTreeFollowsTheCatalogue)
{
    TKXTreeNotificationList trees;
    TKXTree tree(&trees);
    tree.SetDataSet(Doc.Document.get());
    tree.KXReindex(ArtistAlbum);
    tree.FillTree(Doc.Items, false);
    const auto rename = [this](TFields field, const QString& value) {
        Doc.DB().BeginUpdate();
        Doc.DB().ChangeFieldValue(field, Doc.Items.front(), value);
        Doc.DB().EndUpdate();
    };
    // A comment is on no level: the nodes stay as they are.
    const TKXTreeNode* before = tree.Nodes().Root()->Child(0);
    rename(fkxComment, "Без комментариев");
    EXPECT_EQ(tree.Nodes().Root()->Child(0), before);
    // The artist is the first level: the tree is built again.
    rename(fkxArtist, "Алиса");
    EXPECT_TRUE(ChildTitled(tree.Nodes().Root(), "Алиса"));
    // A cleared catalogue leaves the tree with neither nodes nor records.
    Doc.DB().Clear();
    EXPECT_EQ(tree.Nodes().TopCount(), 0);
    EXPECT_TRUE(tree.Items().empty());
}

} // namespace
