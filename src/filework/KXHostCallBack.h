#pragma once
// The host callback that every plug-in receives with its init call, and the host memory that
// requests 9 and 13 hand out and take back.
//
// Host memory: blocks come from the C heap (calloc, zero-filled) and go back with KXHostFree;
// every string and picture that crosses the boundary lives in such a block, whoever filled it.
// While a read procedure runs, its thread's hcAllocMem blocks come from the read's arena
// (TKXHostArena), which KXHostFree leaves alone and the read's release frees at once.
//
// The callback never lets an exception out. It first turns Handler back into a live plug-in
// of this process (TKXPlugIn::FromHandler); a value that names none is refused with prFailed,
// except for requests 9 and 13, which ignore Handler. Registrations (1 to 5, 8, 11, 19 to 22)
// and the memory requests are answered here, on any thread; every other code goes to the
// OnPluginCallBack handler of the plug-in's manager (prError when none is set).

#include "pluginapi/KXExportHeader.h"

#include <cstddef>

extern "C" uint32_t PlugInHostCallBack(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data,
                                       KXNativeUInt* aResult);

// A zero-filled block of at least one byte; throws std::bad_alloc when there is no memory.
void* KXHostAlloc(size_t bytes);
// Frees a block of KXHostAlloc; null, a block of an arena and KXHostEmptyText do nothing.
void KXHostFree(void* block);
// One block of KXHostAlloc holding the terminating zero alone, made once and never freed:
// every host text that is empty may be this block.
char16_t* KXHostEmptyText();
// The usable size of a block of KXHostAlloc (at least what was asked for).
size_t KXHostBlockSize(const void* block);
