/*
 * Keeps tree states in a flat list keyed by page index and moves them to and from a stream. Add
 * refreshes or appends the entry of a tree's page, while Reindex and Delete let the owner follow
 * changes in the page numbering. Loading and saving turn exceptions into a false result.
 */
#include "views/tree/TreeSelectionStatesList.h"

#include "views/tree/BaseKXTree.h"

#include "items/KXStreamFields.h"

namespace {
// Page index, offset and an empty level: the least an entry takes.
constexpr int64_t MinEntryBytes = 4 + 8 + 4;
} // namespace

int TTreeSelectionStatesList::Add(const TBaseKXTree& tree)
{
    int index = IndexOf(tree.KXPageIndex());
    if (index < 0) {
        FItems.push_back(TEntry{tree.KXPageIndex(), std::make_unique<TTreeStateStorage>()});
        index = Count() - 1;
    }
    // An empty tree must not wipe what was remembered, so an existing entry keeps its earlier
    // state and a new one stays blank.
    if (tree.Nodes().TopCount() > 0)
        FItems[size_t(index)].SelSatte->Snapshot(tree);
    return index;
}

int TTreeSelectionStatesList::IndexOf(int32_t kxPageIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].KXPageIndex == kxPageIndex)
            return i;
    return -1;
}

TTreeSelectoinStatesListItem TTreeSelectionStatesList::GetItems(int index) const
{
    // The bounds-checked at() throws for a bad index, unlike Delete, which ignores one.
    const TEntry& entry = FItems.at(size_t(index));
    return {entry.KXPageIndex, entry.SelSatte.get()};
}

void TTreeSelectionStatesList::Reindex(int index, int32_t newKXIndex)
{
    FItems.at(size_t(index)).KXPageIndex = newKXIndex;
}

void TTreeSelectionStatesList::Delete(int index)
{
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

bool TTreeSelectionStatesList::SaveToStream(QIODevice& stream) const
{
    try {
        TKXStreamWriter out(stream, QStringLiteral("Не удалось записать состояния деревьев"));
        out.Int32(Count());
        for (const TEntry& entry : FItems) {
            out.Int32(entry.KXPageIndex);
            entry.SelSatte->WriteToStream(stream);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TTreeSelectionStatesList::LoadFromStream(QIODevice& stream)
{
    Clear();
    try {
        TKXStreamReader in(stream, QStringLiteral("Повреждены состояния деревьев"));
        const int32_t count = in.Int32();
        // An entry takes at least 16 bytes, so a count of 10 needs 160 bytes left.
        in.Expect(count, MinEntryBytes);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t pageIndex = in.Int32();
            auto state = std::make_unique<TTreeStateStorage>();
            // The state is read even for a repeated page index, since the next entry starts only
            // after it.
            state->ReadFromStream(stream);
            if (IndexOf(pageIndex) < 0)
                FItems.push_back(TEntry{pageIndex, std::move(state)});
        }
        return true;
    } catch (...) {
        return false;
    }
}
