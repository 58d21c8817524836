// The tree model over catalogue tree nodes: the model checker through building, fetching on
// expansion, removal and reset, and what a cell shows.
#include "views/models/KXTreeModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A null parent adds a top-level node. With built = false the node is marked as still lacking its
// children, which makes its parent fetchable.
TKXTreeNode* Add(TKXTreeNodes& nodes, TKXTreeNode* parent, const QString& title, bool built = true)
{
    TKXTreeNode* node = nodes.AddChild(parent);
    node->Data.Title = title;
    node->Data.SubLevelIsBuided = built;
    node->Data.ImgIdx = 7;
    return node;
}

TEST(KXTreeModelTest, StaysConsistentThroughEveryChange)
{
    TKXTreeNodes nodes;
    TKXTreeModel model(nodes);
    // Follows the model's signals and aborts at the first inconsistency, so each change below is
    // checked beyond its own expectations.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Artists with albums whose tracks are made on demand.
    model.OnFetchChildren = [&nodes](TKXTreeNode* node) {
        // Fetching a node fills the level below its children: opening an artist makes the tracks
        // of its albums, not the albums.
        for (int row = 0; row < node->ChildCount(); ++row) {
            TKXTreeNode* child = node->Child(row);
            if (child->Data.SubLevelIsBuided)
                continue;
            // Set before the track is added, so a fetch that comes in during the insertion skips
            // this album instead of adding a second track.
            child->Data.SubLevelIsBuided = true;
            Add(nodes, child, QStringLiteral("Трек"));
        }
    };
    nodes.BeginReset();
    for (const char* artist : {"Кино", "ДДТ"}) {
        TKXTreeNode* node = Add(nodes, nullptr, QString::fromUtf8(artist));
        Add(nodes, node, QStringLiteral("Альбом"), false);
    }
    nodes.EndReset();
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex kino = model.index(0, 0);
    EXPECT_EQ(kino.data().toString(), "Кино");
    EXPECT_TRUE(model.canFetchMore(kino));
    // Created after the reset, so it counts only the rows that the fetch inserts.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(kino);
    EXPECT_GE(inserted.count(), 1);
    EXPECT_FALSE(model.canFetchMore(kino));
    // The checker's own fetches, asked while the rows arrived, run from the queue.
    QCoreApplication::processEvents();
    // ДДТ was not fetched by this test: the checker asked for it, and the queue has now done it.
    EXPECT_FALSE(model.canFetchMore(model.index(1, 0)));
    const QModelIndex album = model.index(0, 0, kino);
    EXPECT_EQ(model.rowCount(album), 1);
    EXPECT_EQ(model.parent(model.index(0, 0, album)), album);

    // A folder's loose-files node goes first: the rows behind it move down.
    TKXTreeNode* first = nodes.InsertFirstChild(nullptr);
    first->Data.Title = QStringLiteral("Содержимое");
    // Looked up again because kino is a plain QModelIndex, which does not follow its node to row
    // 1.
    EXPECT_EQ(model.index(1, 0).data().toString(), "Кино");
    EXPECT_EQ(model.parent(model.index(0, 0, model.index(1, 0))).row(), 1);

    // An album is selected before its artist's children are deleted, so that the selection has a
    // node to lose.
    nodes.SetSelected(model.NodeOf(model.index(1, 0))->Child(0), true);
    nodes.DeleteChildren(model.NodeOf(model.index(1, 0)));
    EXPECT_EQ(nodes.SelectedCount(), 0); // selection goes with the nodes
    nodes.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(KXTreeModelTest, CellsShowTitleImageAndKind)
{
    TKXTreeNodes nodes;
    TKXTreeModel model(nodes);
    TKXTreeNode* empty = Add(nodes, nullptr, QString());
    empty->Data.NodeType = kxtnFolder;
    // Two null records are enough here: the item count is the length of this list, hence 2.
    empty->Data.Item = {nullptr, nullptr};
    TKXTreeNode* cover = Add(nodes, nullptr, QStringLiteral("Группа крови"));
    cover->Data.LevelViewFlags = lvfCoverRow;
    const QModelIndex first = model.index(0, 0);
    // An empty title shows as this placeholder.
    EXPECT_EQ(first.data().toString(), "\"___?___\"");
    EXPECT_EQ(first.data(TKXTreeModel::ImageIndexRole).toInt(), 7);
    EXPECT_EQ(first.data(TKXTreeModel::NodeTypeRole).toInt(), kxtnFolder);
    EXPECT_EQ(first.data(TKXTreeModel::ItemCountRole).toInt(), 2);
    const QModelIndex second = model.index(1, 0);
    // A cover row reports no image, although Add gave the node image 7.
    EXPECT_EQ(second.data(TKXTreeModel::ImageIndexRole).toInt(), -1);
    EXPECT_TRUE(second.data(TKXTreeModel::CoverRowRole).toBool());
    EXPECT_FALSE(second.data(Qt::ToolTipRole).isValid());
}

} // namespace
