#pragma once
// TTreeSelectionStatesList: one remembered tree state per tree page (by the page's index in
// the document's page list), as the tree of tree pages keeps them and the catalogue file
// stores them.
//
// Stream (little-endian): count int32, then per entry the page index int32 and that page's
// tree state (TreeStateStorage.h). The count is checked against the bytes left; a page index
// that comes twice keeps its first state.
//
// Thread rules: main thread only.

#include "views/tree/TreeStateStorage.h"

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TBaseKXTree;

struct TTreeSelectoinStatesListItem
{
    int32_t KXPageIndex = -1;
    TTreeStateStorage* SelSatte = nullptr; // owned by the list
};

class TTreeSelectionStatesList
{
public:
    int Count() const { return int(FItems.size()); }
    // The entry of the tree's page (appended when there is none), with a snapshot of the tree
    // when it has nodes; its index.
    int Add(const TBaseKXTree& tree);
    int IndexOf(int32_t kxPageIndex) const;
    TTreeSelectoinStatesListItem GetItems(int index) const;
    void Reindex(int index, int32_t newKXIndex);
    void Delete(int index);
    void Clear() { FItems.clear(); }

    // False when the stream fails part-way; what was read until then stays.
    bool SaveToStream(QIODevice& stream) const;
    bool LoadFromStream(QIODevice& stream); // clears the list first

private:
    struct TEntry
    {
        int32_t KXPageIndex = -1;
        std::unique_ptr<TTreeStateStorage> SelSatte;
    };
    std::vector<TEntry> FItems;
};
