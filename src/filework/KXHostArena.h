#pragma once
// Host memory for one read of one file: the host's own texts of a record and the blocks a
// plug-in asks for (hcAllocMem) while its procedure runs on the arena's thread are cut from a
// few chunks that the read's owner keeps, and all go back at once (Reset) when the read is
// released. A helper that reads many files then allocates and frees no block per text, and no
// block is freed on another thread than the one that made it.
//
// The first chunk is taken when the read's owner stores the host's texts, as large as they
// need with room for what a plug-in gave back the last time (Reserve): a read held until a
// walk ends keeps about what it uses, not a fixed chunk.
//
// A block of the arena is zero-filled (AllocText: the text and its terminator) and lives until
// Reset. KXHostFree of it does nothing, so a plug-in that frees what it allocated goes on
// working; KXHostBlockSize answers its size. Both know arena blocks from any thread: every
// chunk is registered while it lives. A chunk an arena lets go is kept, still registered, for
// the arenas to come (a few megabytes of them at most), so that reads made one after the other
// take no chunk from the heap. A plug-in's block larger than LargestBlock comes from the heap
// as before.
//
// Thread rules: an arena serves one thread at a time; Contains and SizeOf may be asked from
// another thread while the arena does not change. A TScope belongs to the thread that made it.

#include <QStringView>

#include <cstddef>
#include <vector>

class TKXHostArena
{
public:
    // Blocks a plug-in asks for above this size come from the heap.
    static constexpr size_t LargestBlock = 16 * 1024;

    TKXHostArena() = default;
    ~TKXHostArena();
    TKXHostArena(const TKXHostArena&) = delete;
    TKXHostArena& operator=(const TKXHostArena&) = delete;

    // At least one byte, zero-filled; throws std::bad_alloc when there is no memory.
    void* Alloc(size_t bytes);
    // The text with its terminating zero.
    char16_t* AllocText(QStringView text);
    // What a block of bytes takes of a chunk, its header with it.
    static size_t BlockBytes(size_t bytes);
    // Before the first block of a read: the blocks of blockBytes (a sum of BlockBytes) are cut
    // from one chunk, which also has room for about what the last read of any arena took.
    void Reserve(size_t blockBytes);
    // Reserve would take a chunk (none is kept from the reads before).
    bool Empty() const { return FChunks.empty(); }
    bool Contains(const void* block) const;
    // The usable size of a block of this arena.
    static size_t SizeOf(const void* block);
    // Every block goes; one chunk stays for the next read.
    void Reset();

    // While a scope lives, hcAllocMem on its thread takes blocks from arena.
    class TScope
    {
    public:
        explicit TScope(TKXHostArena& arena);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TKXHostArena* FPrevious;
    };
    // The arena of the innermost scope of this thread, or null.
    static TKXHostArena* Current();

private:
    struct TChunk
    {
        char* Begin;
        size_t Bytes;
    };
    char* Cut(size_t blockBytes);
    void AddChunk(size_t atLeast);
    void AddChunkOf(size_t bytes);
    void UseChunks();
    static void FreeChunk(const TChunk& chunk);

    std::vector<TChunk> FChunks; // blocks are cut from the last one
    char* FNext = nullptr;       // the rest of the last chunk
    char* FEnd = nullptr;
    // The first chunk, where most reads cut all their blocks: asked first without the list.
    char* FFirstBegin = nullptr;
    char* FFirstEnd = nullptr;
    size_t FCutBytes = 0; // since the last reset
};

// A block of some live arena (any thread); size gets its usable size then.
bool KXHostArenaBlock(const void* block, size_t* size = nullptr);
