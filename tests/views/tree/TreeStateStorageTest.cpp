// Remembering and restoring expanded, selected and focused nodes by their texts, the state
// stream and the per-page state list.
#include "TreeTestSupport.h"

#include "views/tree/TreeSelectionStatesList.h"

#include "util/BroxStreamUtils.h"
#include "util/KXError.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A tree of hand-made nodes: titles, with children below "/".
class TreeStateStorageTest : public ::testing::Test
{
protected:
    TBaseKXTree Tree;

    // A null parent puts the node at the top level, where Top() finds it. The new node is returned
    // so that calls can nest: the inner call makes the parent, the outer one its child.
    TKXTreeNode* Add(TKXTreeNode* parent, const QString& title)
    {
        TKXTreeNode* node = Tree.Nodes().AddChild(parent);
        node->Data.Title = title;
        // These nodes have no page or records behind them, so their sublevel is marked as built by
        // hand.
        node->Data.SubLevelIsBuided = true;
        return node;
    }

    // AC\DC { Back in Black }, Кино { Звезда }, Кино { Группа крови }, Аквариум
    void Fill()
    {
        // Clearing first voids node pointers taken before the call, which is why the tests fetch
        // nodes again through Top() after a refill.
        Tree.Nodes().Clear();
        Add(Add(nullptr, "AC\\DC"), "Back in Black");
        Add(Add(nullptr, "Кино"), "Звезда");
        Add(Add(nullptr, "Кино"), "Группа крови");
        Add(nullptr, "Аквариум");
    }

    TKXTreeNode* Top(int row) { return Tree.Nodes().Root()->Child(row); }

    // States are compared by the bytes they write, so the comparison covers whatever the stream
    // holds without needing an equality operator.
    static QByteArray Bytes(const TTreeStateStorage& state)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        state.WriteToStream(buffer);
        return buffer.data();
    }
};

TEST_F(TreeStateStorageTest, RestoresByTextsWithBackslashesAndTwinsInOrder)
{
    Fill();
    TKXTreeNodes& nodes = Tree.Nodes();
    Tree.ExpandNode(Top(0));
    Tree.ExpandNode(Top(1));
    Tree.ExpandNode(Top(2)); // the second "Кино", whose child is selected
    nodes.SetSelected(Top(0)->Child(0), true);
    // Rows 1 and 2 both read "Кино", but "Группа крови" exists only below row 2. It is found again
    // only if the second stored twin is matched with the second node of that title.
    nodes.SetSelected(Top(2)->Child(0), true);
    nodes.SetFocusedNode(Top(2)->Child(0));
    Tree.OffsetXY = QPoint(0, 40);
    TTreeStateStorage state;
    state.Snapshot(Tree);

    for (int pass = 0; pass < 2; ++pass) { // restoring twice gives the same
        // Fresh nodes carry no flags, so what is expanded or selected below comes from the state
        // alone. The second pass would fail if restoring used up the stored entries.
        Fill();
        state.UpdateTree(Tree, false);
        EXPECT_TRUE(Top(0)->Expanded());
        EXPECT_TRUE(Top(1)->Expanded());
        EXPECT_TRUE(Top(2)->Expanded());
        EXPECT_FALSE(Top(3)->Expanded());
        EXPECT_EQ(nodes.SelectedCount(), 2);
        EXPECT_TRUE(Top(0)->Child(0)->Selected());
        EXPECT_EQ(nodes.FocusedNode(), Top(2)->Child(0));
        EXPECT_EQ(Tree.OffsetXY, QPoint(0, 40));
    }
}

TEST_F(TreeStateStorageTest, ExpandOnlyAndMissingTexts)
{
    Fill();
    Tree.ExpandNode(Top(1));
    Tree.Nodes().SetSelected(Top(1)->Child(0), true);
    TTreeStateStorage state;
    state.Snapshot(Tree);

    // With ExpandOnly nothing is selected or focused afterwards.
    Fill();
    // This node was not selected when the snapshot was taken. The count of 0 below therefore also
    // shows that an expand-only restore drops a selection made before it.
    Tree.Nodes().SetSelected(Top(3), true);
    state.UpdateTree(Tree, true);
    EXPECT_TRUE(Top(1)->Expanded());
    EXPECT_EQ(Tree.Nodes().SelectedCount(), 0);
    EXPECT_EQ(Tree.Nodes().FocusedNode(), nullptr);

    // A text that is gone is ignored, and its children are looked for nowhere else.
    Tree.Nodes().Clear();
    // The two titles have changed levels: the state knows "Кино" at the top with "Звезда" below
    // it. A search that ignored the level would match here and select something.
    Add(Add(nullptr, "Звезда"), "Кино");
    state.UpdateTree(Tree, false);
    EXPECT_FALSE(Top(0)->Expanded());
    EXPECT_EQ(Tree.Nodes().SelectedCount(), 0);
}

TEST_F(TreeStateStorageTest, SnapshotOfAnEmptyTreeKeepsTheLastState)
{
    Fill();
    Tree.ExpandNode(Top(0));
    TTreeStateStorage state;
    state.Snapshot(Tree);
    Tree.Nodes().Clear();
    // With no nodes to record, this call must leave the earlier entries alone. If it stored the
    // empty tree, "AC\DC" would stay closed after the refill.
    state.Snapshot(Tree);
    Fill();
    state.UpdateTree(Tree, false);
    EXPECT_TRUE(Top(0)->Expanded());
}

TEST_F(TreeStateStorageTest, ManySelectedNodesRestore)
{
    Tree.Nodes().Clear();
    // 20000 nodes share 5000 titles, so each title occurs four times: "7" is at rows 7, 5007,
    // 10007 and 15007. A count of 20000 after the restore means that no twin was matched twice or
    // left out.
    for (int i = 0; i < 20000; ++i)
        Tree.Nodes().SetSelected(Add(nullptr, QString::number(i % 5000)), true);
    TTreeStateStorage state;
    state.Snapshot(Tree);
    Tree.Nodes().ClearSelection();
    state.UpdateTree(Tree, false);
    EXPECT_EQ(Tree.Nodes().SelectedCount(), 20000);
    // The test sets no focus itself; after the restore it is on the first selected node.
    EXPECT_EQ(Tree.Nodes().FocusedNode(), Top(0));
}

TEST_F(TreeStateStorageTest, StreamRoundTripsByteForByte)
{
    Fill();
    Tree.ExpandNode(Top(0));
    Tree.Nodes().SetSelected(Top(0)->Child(0), true);
    Tree.Nodes().SetFocusedNode(Top(0)->Child(0));
    // The negative X makes the byte check below cover the sign as well.
    Tree.OffsetXY = QPoint(-3, 7);
    TTreeStateStorage state;
    state.Snapshot(Tree);
    const QByteArray bytes = Bytes(state);
    // X, Y, one top entry: "AC\DC" as a stream string, not selected, not focused, marker 2.
    EXPECT_EQ(bytes.left(12).toHex(), "fdffffff0700000001000000");

    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    TTreeStateStorage copy;
    // The return value is the number of bytes consumed, so a reader that stopped early would fail
    // here.
    EXPECT_EQ(copy.ReadFromStream(in), bytes.size());
    EXPECT_EQ(Bytes(copy), bytes);
    TTreeStateStorage assigned;
    assigned.Assign(state);
    EXPECT_EQ(Bytes(assigned), bytes);
}

// The count is passed apart from the entries so that a case can make it lie. Inside this namespace
// the function hides the support header's Level, so the {} in Level(0, {}) becomes an empty byte
// array and not a number.
QByteArray Level(int32_t count, const QByteArray& entries)
{
    QByteArray out(reinterpret_cast<const char*>(&count), 4);
    return out + entries;
}

// The two bytes after the text are the flags, selected and not focused. Their length is given
// explicitly because a plain C string would end at the zero byte.
QByteArray Entry(const QString& text, char marker)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteStreamString(text, buffer);
    return buffer.data() + QByteArray("\x01\x00", 2) + QByteArray(1, marker);
}

TEST_F(TreeStateStorageTest, DamagedStreamsAreBounded)
{
    const QByteArray offset(8, '\0');
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool reads;
        int entries;
    };
    // Built from the inside out: marker 2 announces a child level, so each round wraps the
    // previous bytes in one more entry. The result nests one entry deeper than MaxTreeStateDepth.
    QByteArray deep = Level(0, {});
    for (int i = 0; i < MaxTreeStateDepth + 1; ++i)
        deep = Level(1, Entry("x", 2) + deep);
    // The eight zero bytes in front stand for X and Y. The second case holds one whole entry and
    // still expects 0, so a failed read must not leave a partly filled state.
    const std::vector<Case> cases = {
        {"marker 7 is marker 1", offset + Level(2, Entry("a", 7) + Entry("b", 1)), true, 2},
        {"count beyond the bytes", offset + Level(0x7fffffff, Entry("a", 1)), false, 0},
        {"negative count", offset + Level(-1, {}), false, 0},
        {"cut entry", offset + Level(1, Entry("a", 1).left(5)), false, 0},
        {"too deep", offset + deep, false, 0},
    };
    for (const Case& c : cases) {
        QBuffer in;
        in.setData(c.bytes);
        in.open(QIODevice::ReadOnly);
        // A new state for each case, so that a count of 0 cannot be hidden by entries of the case
        // before.
        TTreeStateStorage state;
        if (c.reads) {
            EXPECT_NO_THROW(state.ReadFromStream(in)) << c.name;
        } else {
            EXPECT_THROW(state.ReadFromStream(in), EKXError) << c.name;
        }
        EXPECT_EQ(state.StorageList().Count(), c.entries) << c.name;
    }
}

TEST_F(TreeStateStorageTest, StatesListKeepsOneStatePerPage)
{
    Fill();
    Tree.ExpandNode(Top(0));
    TTreeSelectionStatesList list;
    Tree.KXReindex(4);
    EXPECT_EQ(list.Add(Tree), 0);
    Tree.KXReindex(7);
    EXPECT_EQ(list.Add(Tree), 1);
    // Page 4 is already stored at position 0, so adding it again reuses that position instead of
    // appending a third state.
    Tree.KXReindex(4);
    EXPECT_EQ(list.Add(Tree), 0);
    // The first argument is a position in the list, the second the new page number: position 1
    // held page 7 and now answers to 6.
    list.Reindex(1, 6);
    EXPECT_EQ(list.IndexOf(6), 1);
    EXPECT_EQ(list.IndexOf(7), -1);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(list.SaveToStream(buffer));
    const QByteArray bytes = buffer.data();
    TTreeSelectionStatesList read;
    buffer.seek(0);
    ASSERT_TRUE(read.LoadFromStream(buffer));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetItems(1).KXPageIndex, 6);
    // The title's own backslash stays part of one text; it does not split the entry into two
    // levels.
    EXPECT_EQ(read.GetItems(0).SelSatte->StorageList().GetItems(0).Path, "AC\\DC");

    // A stream cut inside the second state keeps the first.
    QBuffer cut;
    cut.setData(bytes.left(bytes.size() - 3));
    cut.open(QIODevice::ReadOnly);
    // The list still held two states from the load above. A count of 1 shows that loading replaces
    // them and keeps what was read before the failure.
    EXPECT_FALSE(read.LoadFromStream(cut));
    EXPECT_EQ(read.Count(), 1);
}

} // namespace
