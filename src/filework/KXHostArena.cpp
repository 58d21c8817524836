#include "filework/KXHostArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

// Every block starts after a header that holds its usable size; blocks and headers keep the
// alignment the heap gives.
constexpr size_t Align = alignof(std::max_align_t);
constexpr size_t HeaderBytes = Align;
constexpr size_t FirstChunkBytes = 4096;
// Reserve's room beyond the host's texts: what the last read took, within limits.
constexpr size_t LeastRoom = 512;
constexpr size_t MostRoom = 8 * 1024;
std::atomic<size_t> LastReadBytes{LeastRoom};
// The chunk that stays at a reset, when a read needed more than the first one.
constexpr size_t LargestKeptChunk = 64 * 1024;

size_t Rounded(size_t bytes)
{
    return (bytes + Align - 1) / Align * Align;
}

// The chunks of every live arena, by their first byte, and the chunks kept for the arenas to
// come. A kept chunk stays registered: its memory is never the heap's while it is kept, so a
// block handed out of it before is still known as the host's, and a run that makes thousands
// of reads takes and gives back chunks without the heap and without changing the map.
struct TChunkRegistry
{
    std::mutex Lock;
    std::map<uintptr_t, uintptr_t> Ends;
    std::atomic<size_t> Count{0};
    // Kept chunks by size class (ChunkClass), the newest last.
    std::vector<std::vector<std::pair<char*, size_t>>> Kept;
    size_t KeptBytes = 0;
};

// Chunks are taken in steps of ClassBytes, so that one kept fits the next read of about the
// same size; no more than MostKeptBytes wait, and none larger than LargestKept.
constexpr size_t ClassBytes = 1024;
constexpr size_t LargestKept = 64 * 1024;
constexpr size_t MostKeptBytes = 8 * 1024 * 1024;

size_t ChunkClass(size_t bytes)
{
    return (bytes + ClassBytes - 1) / ClassBytes;
}

TChunkRegistry& Registry()
{
    static TChunkRegistry registry;
    return registry;
}

thread_local TKXHostArena* CurrentArena = nullptr;

} // namespace

TKXHostArena::~TKXHostArena()
{
    for (const TChunk& chunk : FChunks)
        FreeChunk(chunk);
}

void TKXHostArena::AddChunk(size_t atLeast)
{
    size_t bytes = FChunks.empty() ? FirstChunkBytes : 2 * FChunks.back().Bytes;
    while (bytes < atLeast)
        bytes *= 2;
    AddChunkOf(bytes);
}

void TKXHostArena::AddChunkOf(size_t bytes)
{
    if (bytes <= LargestKept)
        bytes = ChunkClass(bytes) * ClassBytes;
    FChunks.reserve(FChunks.size() + 1); // nothing to undo once the chunk is taken
    TChunkRegistry& registry = Registry();
    char* begin = nullptr;
    {
        std::lock_guard lock(registry.Lock);
        const size_t wanted = ChunkClass(bytes);
        // A kept chunk of the same class, or of the next one, serves.
        for (size_t c = wanted; c <= wanted + 1 && c < registry.Kept.size() && begin == nullptr; ++c) {
            auto& kept = registry.Kept[c];
            if (kept.empty())
                continue;
            begin = kept.back().first;
            bytes = kept.back().second;
            kept.pop_back();
            registry.KeptBytes -= bytes;
        }
    }
    if (begin == nullptr) {
        begin = static_cast<char*>(std::malloc(bytes));
        if (begin == nullptr)
            throw std::bad_alloc();
        try {
            std::lock_guard lock(registry.Lock);
            registry.Ends[uintptr_t(begin)] = uintptr_t(begin) + bytes;
            registry.Count.fetch_add(1, std::memory_order_relaxed);
        } catch (...) {
            std::free(begin);
            throw;
        }
    }
    FChunks.push_back({begin, bytes});
    UseChunks();
}

// The last chunk is cut from its start; the first is remembered for Contains.
void TKXHostArena::UseChunks()
{
    FNext = FChunks.back().Begin;
    FEnd = FNext + FChunks.back().Bytes;
    FFirstBegin = FChunks.front().Begin;
    FFirstEnd = FFirstBegin + FChunks.front().Bytes;
}

void TKXHostArena::FreeChunk(const TChunk& chunk)
{
    TChunkRegistry& registry = Registry();
    {
        std::lock_guard lock(registry.Lock);
        const size_t c = ChunkClass(chunk.Bytes);
        if (chunk.Bytes <= LargestKept && chunk.Bytes % ClassBytes == 0
            && registry.KeptBytes + chunk.Bytes <= MostKeptBytes) {
            try {
                if (registry.Kept.size() <= c)
                    registry.Kept.resize(ChunkClass(LargestKept) + 1);
                registry.Kept[c].emplace_back(chunk.Begin, chunk.Bytes);
                registry.KeptBytes += chunk.Bytes;
                return;
            } catch (const std::bad_alloc&) {
                // not kept: freed below
            }
        }
        registry.Ends.erase(uintptr_t(chunk.Begin));
        registry.Count.fetch_sub(1, std::memory_order_relaxed);
    }
    std::free(chunk.Begin);
}

char* TKXHostArena::Cut(size_t blockBytes)
{
    const size_t usable = Rounded(blockBytes == 0 ? 1 : blockBytes);
    const size_t needed = HeaderBytes + usable;
    if (size_t(FEnd - FNext) < needed)
        AddChunk(needed);
    char* header = FNext;
    FNext += needed;
    FCutBytes += needed;
    std::memcpy(header, &usable, sizeof usable);
    return header + HeaderBytes;
}

void* TKXHostArena::Alloc(size_t bytes)
{
    char* block = Cut(bytes);
    std::memset(block, 0, SizeOf(block));
    return block;
}

char16_t* TKXHostArena::AllocText(QStringView text)
{
    const size_t units = size_t(text.size());
    auto* block = reinterpret_cast<char16_t*>(Cut((units + 1) * sizeof(char16_t)));
    if (units != 0) // an empty view may have no data at all
        std::memcpy(block, text.utf16(), units * sizeof(char16_t));
    block[units] = 0;
    return block;
}

size_t TKXHostArena::BlockBytes(size_t bytes)
{
    return HeaderBytes + Rounded(bytes == 0 ? 1 : bytes);
}

void TKXHostArena::Reserve(size_t blockBytes)
{
    if (!FChunks.empty())
        return; // a chunk kept from the reads before
    const size_t room = std::clamp(LastReadBytes.load(std::memory_order_relaxed), blockBytes + LeastRoom,
                                   blockBytes + MostRoom);
    AddChunkOf(Rounded(room));
}

bool TKXHostArena::Contains(const void* block) const
{
    const auto* at = static_cast<const char*>(block);
    if (at >= FFirstBegin && at < FFirstEnd)
        return true;
    for (size_t i = 1; i < FChunks.size(); ++i)
        if (at >= FChunks[i].Begin && at < FChunks[i].Begin + FChunks[i].Bytes)
            return true;
    return false;
}

size_t TKXHostArena::SizeOf(const void* block)
{
    size_t usable;
    std::memcpy(&usable, static_cast<const char*>(block) - HeaderBytes, sizeof usable);
    return usable;
}

void TKXHostArena::Reset()
{
    if (FCutBytes != 0) {
        // Reads of one run are alike: the next Reserve makes room for as much. A read that
        // took a little less leaves the figure alone, which the reads of every thread share.
        const size_t last = LastReadBytes.load(std::memory_order_relaxed);
        if (FCutBytes > last || FCutBytes + LeastRoom / 2 < last)
            LastReadBytes.store(FCutBytes, std::memory_order_relaxed);
        FCutBytes = 0;
    }
    if (FChunks.size() > 1) {
        // The largest chunk stays when it is not too large, so that a helper whose reads need
        // more than the first chunk cuts them from one chunk from then on.
        size_t kept = 0;
        for (size_t i = 1; i < FChunks.size(); ++i)
            if (FChunks[i].Bytes <= LargestKeptChunk)
                kept = i;
        for (size_t i = 0; i < FChunks.size(); ++i)
            if (i != kept)
                FreeChunk(FChunks[i]);
        const TChunk stays = FChunks[kept];
        FChunks.assign(1, stays);
        UseChunks();
        return;
    }
    FNext = FFirstBegin; // the one chunk, known without the list
}

TKXHostArena::TScope::TScope(TKXHostArena& arena) : FPrevious(CurrentArena)
{
    CurrentArena = &arena;
}

TKXHostArena::TScope::~TScope()
{
    CurrentArena = FPrevious;
}

TKXHostArena* TKXHostArena::Current()
{
    return CurrentArena;
}

bool KXHostArenaBlock(const void* block, size_t* size)
{
    if (block == nullptr)
        return false;
    const TKXHostArena* current = TKXHostArena::Current();
    bool found = current != nullptr && current->Contains(block);
    TChunkRegistry& registry = Registry();
    if (!found && registry.Count.load(std::memory_order_relaxed) != 0) {
        std::lock_guard lock(registry.Lock);
        const auto next = registry.Ends.upper_bound(uintptr_t(block));
        found = next != registry.Ends.begin() && uintptr_t(block) < std::prev(next)->second;
    }
    if (found && size != nullptr)
        *size = TKXHostArena::SizeOf(block);
    return found;
}
