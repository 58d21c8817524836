#pragma once
// The catalogue's main table: item IDs sorted by stored path (KXPathOrder). It is kept in
// chunks of a few hundred entries with a Fenwick tree of chunk sizes, so that inserting or
// removing one entry costs O(log n) compares and a short move instead of shifting the whole
// table, and finding the entry at a position costs O(log n) as well.
//
// Searching: each chunk keeps its first path folded and the prefix all its paths share; every
// entry keeps, beside its ID, how many folded characters its path shares with the path before
// it and the three folded characters that follow. Those steps describe the chunk's paths as a
// tree of common starts, so a search walks them, comparing the key with three characters where
// it branches off, and reads a record's path only where those agree too. The steps lie in one
// array of their own, asked for whole when a search enters the chunk and walked front to back:
// a search waits for few cache lines one after the other and reads about two records instead of
// one for each tie of a binary search.
//
// Finding the chunk: the start of every chunk's first path is kept again in one array beside
// the chunks, a fixed block each, so that the binary search over the chunks reads one block a
// step instead of a chunk and its heap-held key.
//
// Paths of listed records must not change while they are listed: remove, change, insert.
// Thread rules: no locking of its own; the catalogue's lock guards it.

#include "items/KXItemRecord.h"

#include <QString>
#include <QStringView>

#include <cstdint>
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
    // Inserts at a position the caller knows to keep the order (from Find). Right after this
    // thread's Find of the same path, with the table unchanged since, it builds on that search.
    void Insert(int index, TDBFieldID id);
    void RemoveAt(int index);

    // Replaces the contents with ids, which the caller has put in path order (or which are
    // meant to stay in the given order until the next sort).
    void Assign(const std::vector<TDBFieldID>& ids);

    // The same built in parts on several threads: MakeSlice prepares count ids (any thread,
    // no table involved), in chunks of SliceFill and a last one with the rest; AssignSlices
    // then takes the slices of all ids in order.
    class TSlice;
    static constexpr size_t SliceFill = 192; // entries of a chunk made from a list
    static TSlice MakeSlice(const TDBFieldID* ids, size_t count);
    // The same from steps a reader worked out while it checked the order of the paths:
    // steps[i] is StepAfter of ids[i] and the id before it (steps[0] is not read).
    static TSlice MakeSlice(const TDBFieldID* ids, size_t count, const uint64_t* steps);
    // The step of a path that shares shared units (CommonPathPrefix) with the path before it.
    static uint64_t StepAfter(QStringView path, qsizetype shared);
    void AssignSlices(std::vector<TSlice>& slices);
    std::vector<TDBFieldID> ToVector() const;
    void Clear();

    template <typename F> void ForEach(F&& visit) const
    {
        int index = 0;
        for (const Chunk& chunk : FChunks)
            for (TDBFieldID id : chunk.Ids)
                visit(index++, id);
    }
    // The same a run of entries at a time: visit(ids, count), in order.
    template <typename F> void ForEachRun(F&& visit) const
    {
        for (const Chunk& chunk : FChunks)
            visit(chunk.Ids.data(), chunk.Ids.size());
    }


private:
    struct Chunk
    {
        std::vector<TDBFieldID> Ids;
        // Per entry: characters shared with the path before (the first entry: PrefixLength) in
        // the top bits, the PathPrint that follows them below. A walk passes eight at a time.
        std::vector<uint64_t> Steps;
        QString FirstKey;     // folded path of Ids.front()
        int PrefixLength = 0; // characters every path of the chunk starts with alike
    };

    // Where a search stopped and, when it knows them, the characters the key shares with the
    // entries before and at that place (-1 unknown): inserting there needs no record then.
    struct Place
    {
        size_t At = 0;
        qsizetype SharedBefore = -1;
        qsizetype SharedAfter = -1;
    };
    // The start of a chunk's first key, as the chunk search reads it.
    // Its sizes come first, so that a compare that ends in the first thirty units reads one
    // cache line.
    struct alignas(64) KeyHead
    {
        static constexpr qsizetype Room = 62;
        uint16_t Size = 0;  // units kept: the key's length, at most Room
        bool Whole = true;  // the key is no longer than Room
        char16_t Units[Room];
    };
    static_assert(sizeof(KeyHead) == 128);

    Place Bound(int chunk, QStringView folded, bool after, bool* equal) const;
    bool PastTheLast(QStringView folded, bool orEqual, Place& place) const;
    Place Retrace(int chunk, size_t offset, QStringView path) const;
    // The last search on each thread, kept for an insert at its place (see Insert).
    struct LastSearch;
    static LastSearch& ThisThreadsSearch();
    static uint64_t NewStamp();
    void Changed() { FStamp = NewStamp(); }
    static size_t BoundByPaths(const Chunk& chunk, QStringView folded, bool after, bool* equal);
    static void MakeRoom(Chunk& chunk);
    static void SetStep(Chunk& chunk, size_t at, uint64_t step);
    static void RefreshStep(Chunk& chunk, size_t at);
    static void RefreshEnds(Chunk& chunk);
    static Chunk MakeChunk(const TDBFieldID* first, const TDBFieldID* last, const uint64_t* steps = nullptr);

    int CompareWithFirst(int chunk, QStringView folded, qsizetype from, qsizetype& alike) const;
    bool StartsLikeFirst(int chunk, QStringView folded, qsizetype length) const;
    void KeepHead(int chunk);
    void KeepAllHeads();
    int ChunkOfKey(QStringView folded) const;
    int ChunkIfHolds(int chunk, QStringView folded) const;
    int ChunkOfIndex(int index, int& offset) const;
    int Prefix(int chunk) const;
    void AddToTree(int chunk, int delta);
    void RebuildTree();
    void SplitChunk(int chunk);
    void InsertInChunk(int chunk, const Place& place, TDBFieldID id);

    std::vector<Chunk> FChunks;
    std::vector<KeyHead> FHeads; // FHeads[i] of FChunks[i].FirstKey
    std::vector<int> FTree; // Fenwick tree of chunk sizes, 1-based
    int FCount = 0;
    uint64_t FStamp = NewStamp(); // new on every change, never the same in two tables

public:
    class TSlice
    {
    public:
        template <typename F> void ForEach(F&& visit) const
        {
            for (const Chunk& chunk : Chunks)
                for (TDBFieldID id : chunk.Ids)
                    visit(id);
        }

    private:
        friend class TKXItemTable;
        std::vector<Chunk> Chunks;
        size_t Count = 0;
    };
};
