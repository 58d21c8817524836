#pragma once
// The catalogue's main table: item IDs sorted by stored path (KXPathOrder). It is kept in
// chunks of a few hundred entries with a Fenwick tree of chunk sizes, so that inserting or
// removing one entry costs O(log n) compares and a short move instead of shifting the whole
// table, and finding the entry at a position costs O(log n) as well.
//
// Paths of listed records must not change while they are listed: remove, change, insert.
// Thread rules: no locking of its own; the catalogue's lock guards it.

#include "KXItemRecord.h"

#include <QString>
#include <QStringView>

#include <vector>

class TKXItemTable
{
public:
    int Count() const { return FCount; }
    TDBFieldID At(int index) const;

    // Binary search by path: the position of an equal path (found) or where it would go.
    int Find(QStringView path, bool& found) const;
    // Inserts at the sorted place, after any equal paths; returns the position.
    int InsertSorted(TDBFieldID id);
    // Inserts at a position the caller knows to keep the order (from Find).
    void Insert(int index, TDBFieldID id);
    void RemoveAt(int index);

    // Replaces the contents with ids, which the caller has put in path order (or which are
    // meant to stay in the given order until the next sort).
    void Assign(const std::vector<TDBFieldID>& ids);
    std::vector<TDBFieldID> ToVector() const;
    void Clear();

    template <typename F> void ForEach(F&& visit) const
    {
        int index = 0;
        for (const Chunk& chunk : FChunks)
            for (TDBFieldID id : chunk.Items)
                visit(index++, id);
    }

    size_t HeapBytes() const;

private:
    struct Chunk
    {
        std::vector<TDBFieldID> Items;
        QString FirstKey; // folded path of Items.front()
    };

    int ChunkOfKey(QStringView folded) const;
    int ChunkOfIndex(int index, int& offset) const;
    int Prefix(int chunk) const;
    void AddToTree(int chunk, int delta);
    void RebuildTree();
    void SplitChunk(int chunk);
    void RefreshKey(int chunk);
    void InsertInChunk(int chunk, int offset, TDBFieldID id);

    std::vector<Chunk> FChunks;
    std::vector<int> FTree; // Fenwick tree of chunk sizes, 1-based
    int FCount = 0;
};
