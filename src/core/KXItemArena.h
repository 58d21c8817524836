#pragma once
// Memory for catalogue records and their strings. A catalogue of a million items is a million
// small allocations that searches visit in random order, so they come from large regions
// backed by huge pages where the system offers them (far fewer address-translation misses)
// and are kept in 16-byte size classes without a per-allocation header. Freed memory goes to
// its class's free list for the next allocation of that size; regions are not given back.
// Sizes above 1 KiB go to the ordinary heap.
//
// Thread rules: any thread (workers fill child catalogues); a lock guards the lists.

#include <cstddef>

void* ArenaAllocate(size_t bytes);
// bytes must be the size the memory was allocated with.
void ArenaFree(void* memory, size_t bytes);
