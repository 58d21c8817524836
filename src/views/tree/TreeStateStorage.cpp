/*
 * Records a tree's open and selected nodes as nested lists of texts, and later walks a tree level
 * by level to put them back. Snapshot fills the lists, UpdateTree applies them, and the stream
 * methods write and read the same nesting after the scroll offset. Recursion follows the nesting
 * in all of these, with one entry counter shared by all levels while reading.
 */
#include "views/tree/TreeStateStorage.h"

#include "views/tree/BaseKXTree.h"

#include "items/KXStreamFields.h"
#include "util/KXError.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>

namespace {

const QString DamagedState = QStringLiteral("Повреждены данные состояния дерева");
const QString WriteFailed = QStringLiteral("Не удалось записать состояние дерева");

enum : uint8_t { markNoChildren = 1, markChildren = 2 };
// Text count, Selected, Focused and the marker: the least an entry takes.
constexpr int64_t MinEntryBytes = 4 + 3;

} // namespace

int TTreePathList::Add(const QString& path, bool selected, bool focused)
{
    FItems.push_back(TTreePathProp{path, selected, focused, nullptr});
    return Count() - 1;
}

void TTreePathList::Write(TKXStreamWriter& out) const
{
    out.Int32(Count());
    for (const TTreePathProp& entry : FItems) {
        out.String(entry.Path);
        out.Byte(entry.Selected ? 1 : 0);
        out.Byte(entry.Focused ? 1 : 0);
        out.Byte(entry.Subitems ? markChildren : markNoChildren);
        if (entry.Subitems)
            entry.Subitems->Write(out);
    }
}

// The outermost call passes depth 1, so 256 levels are accepted and a 257th is refused. The
// entries counter is passed by reference, so the limit holds for the whole state and not for each
// level.
void TTreePathList::Read(TKXStreamReader& in, int depth, int& entries)
{
    if (depth > MaxTreeStateDepth)
        in.Damaged();
    const int32_t count = in.Int32();
    in.Expect(count, MinEntryBytes);
    // Comparing with the remaining allowance avoids an overflow that adding count to entries first
    // could cause.
    if (count > MaxTreeStateEntries - entries)
        in.Damaged();
    entries += count;
    // The reservation is capped, so a large count takes memory only as its entries are really
    // read.
    FItems.reserve(size_t(std::min(count, 4096)));
    for (int32_t i = 0; i < count; ++i) {
        TTreePathProp entry;
        entry.Path = in.String();
        entry.Selected = in.Byte() != 0;
        entry.Focused = in.Byte() != 0;
        if (in.Byte() == markChildren) {
            entry.Subitems = std::make_unique<TTreePathList>();
            entry.Subitems->Read(in, depth + 1, entries);
        }
        FItems.push_back(std::move(entry));
    }
}

int TTreePathList::WriteToStream(QIODevice& stream) const
{
    TKXStreamWriter out(stream, WriteFailed);
    Write(out);
    return int(out.Written());
}

int TTreePathList::ReadFromStream(QIODevice& stream)
{
    Clear();
    TKXStreamReader in(stream, DamagedState);
    int entries = 0;
    try {
        Read(in, 1, entries);
    } catch (...) {
        // A failure may leave half a level behind, so the list is emptied before the error goes on
        // to the caller.
        Clear();
        throw;
    }
    return int(in.Consumed());
}

void TTreeStateStorage::SnapshotLevel(const TBaseKXTree& tree, const TKXTreeNode* parent, TTreePathList& list)
{
    const TKXTreeNode* focused = tree.Nodes().FocusedNode();
    for (int row = 0; row < parent->ChildCount(); ++row) {
        const TKXTreeNode* child = parent->Child(row);
        // A collapsed node is entered only when selected, and its children are not visited, so the
        // size of the state follows what is open or selected.
        if (!child->Expanded() && !child->Selected())
            continue;
        const int at = list.Add(TKXTreeNodes::NodeText(*child), child->Selected(), child == focused);
        if (child->Expanded()) {
            auto subitems = std::make_unique<TTreePathList>();
            SnapshotLevel(tree, child, *subitems);
            // The recursion fills a separate list, so the index from Add still points at this
            // node's entry.
            list.GetItems(at).Subitems = std::move(subitems);
        }
    }
}

void TTreeStateStorage::Snapshot(const TBaseKXTree& tree)
{
    if (tree.Nodes().TopCount() == 0)
        return;
    OffSetXY = tree.OffsetXY;
    FStorageList.Clear();
    SnapshotLevel(tree, tree.Nodes().Root(), FStorageList);
}

void TTreeStateStorage::MatchLevel(TBaseKXTree& tree, TKXTreeNode* parent, const TTreePathList& list)
{
    if (list.Count() == 0)
        return;
    // The unmatched entries of each text, in list order.
    QHash<QString, std::vector<int>> byText;
    byText.reserve(list.Count());
    // Filled from the end so that back() gives the earliest entry: equal texts at 0 and 3 are
    // stored as 3, 0, and 0 is taken first.
    for (int i = list.Count() - 1; i >= 0; --i)
        byText[list.GetItems(i).Path].push_back(i);
    TKXTreeNodes& nodes = tree.Nodes();
    // The walk stops as soon as no entries are left to match, however many rows remain.
    for (int row = 0; row < parent->ChildCount() && !byText.isEmpty(); ++row) {
        TKXTreeNode* child = parent->Child(row);
        const auto found = byText.find(TKXTreeNodes::NodeText(*child));
        if (found == byText.end())
            continue;
        // The reference points into list and not into the hash, so it outlives the erase below.
        const TTreePathProp& entry = list.GetItems(found->back());
        found->pop_back();
        if (found->empty())
            byText.erase(found);
        if (!FExpandOnly) {
            if (entry.Selected)
                nodes.SetSelected(child, true);
            if (entry.Focused)
                nodes.SetFocusedNode(child);
        }
        if (entry.Subitems) {
            // Expanding comes first because the nodes below may only be built by it, and
            // MatchLevel looks at the children present.
            tree.ExpandNode(child);
            MatchLevel(tree, child, *entry.Subitems);
        }
    }
}

void TTreeStateStorage::UpdateTree(TBaseKXTree& tree, bool expandOnly)
{
    // Kept in a field so that each recursive MatchLevel call sees it without another parameter.
    FExpandOnly = expandOnly;
    tree.BeginUpdate();
    try {
        TKXTreeNodes& nodes = tree.Nodes();
        nodes.ClearSelection();
        nodes.SetFocusedNode(nullptr);
        MatchLevel(tree, nodes.Root(), FStorageList);
        // When no focused entry was matched, the first selected node takes the focus. With
        // expandOnly the selection is normally empty here, so nothing is focused.
        if (!nodes.FocusedNode() && nodes.SelectedCount() > 0)
            nodes.SetFocusedNode(nodes.Selection().front());
    } catch (...) {
        // The update must be closed on failure too, or the tree would stay locked by BeginUpdate.
        tree.EndUpdate();
        tree.ScrollTo(OffSetXY);
        throw;
    }
    tree.EndUpdate();
    tree.ScrollTo(OffSetXY);
}

// The entries own their sublevels through unique_ptr and cannot simply be copied, so the copy goes
// through the stream format.
void TTreeStateStorage::Assign(const TTreeStateStorage& source)
{
    if (&source == this)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.buffer().reserve(1024 * 1024);
    source.WriteToStream(buffer);
    // Writing leaves the position at the end, so it is put back before reading.
    buffer.seek(0);
    ReadFromStream(buffer);
}

int TTreeStateStorage::WriteToStream(QIODevice& stream) const
{
    TKXStreamWriter out(stream, WriteFailed);
    out.Int32(OffSetXY.x());
    out.Int32(OffSetXY.y());
    FStorageList.Write(out);
    return int(out.Written());
}

int TTreeStateStorage::ReadFromStream(QIODevice& stream)
{
    FStorageList.Clear();
    TKXStreamReader in(stream, DamagedState);
    int entries = 0;
    try {
        const int32_t x = in.Int32();
        const int32_t y = in.Int32();
        OffSetXY = QPoint(x, y);
        FStorageList.Read(in, 1, entries);
    } catch (...) {
        FStorageList.Clear();
        throw;
    }
    return int(in.Consumed());
}
