/*
 * Routes a plug-in's request to whoever can answer it. The two memory codes are dealt with first,
 * without looking at Handler; for the rest Handler is resolved to a plug-in, and AnswerPlugIn
 * tries its registrations, then its three text settings, then the manager's handler. Memory comes
 * from the current thread's arena or from the C heap, and KXHostFree and KXHostBlockSize tell by
 * the address which it was, so a caller need not remember.
 */
#include "filework/KXHostCallBack.h"

#include "filework/KXHostArena.h"
#include "filework/KXPlugIn.h"
#include "filework/KXPlugInManager.h"
#include "util/LogFile.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

void* KXHostAlloc(size_t bytes)
{
    // calloc may answer null for zero bytes, which the test below would take for lack of memory.
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

char16_t* KXHostEmptyText()
{
    // Initialised once even when several threads come first together; if the allocation throws,
    // the next call tries again.
    static char16_t* const empty = static_cast<char16_t*>(KXHostAlloc(sizeof(char16_t)));
    return empty;
}

void KXHostFree(void* block)
{
    // The shared empty text outlives every record it was handed in, whoever frees it.
    if (block != KXHostEmptyText() && !KXHostArenaBlock(block))
        std::free(block);
}

size_t KXHostBlockSize(const void* block)
{
    size_t size = 0;
    // The arena is asked first because malloc_usable_size takes only addresses malloc gave, and an
    // arena block lies inside a chunk.
    if (block == nullptr || KXHostArenaBlock(block, &size))
        return size;
    return malloc_usable_size(const_cast<void*>(block));
}

namespace {

// A read's blocks come from its arena, a large one and one outside a read from the heap.
void* PlugInAlloc(size_t bytes)
{
    TKXHostArena* arena = TKXHostArena::Current();
    // A request of exactly 16384 bytes still comes from the arena, one of 16385 from the heap.
    if (arena != nullptr && bytes <= TKXHostArena::LargestBlock)
        return arena->Alloc(bytes);
    return KXHostAlloc(bytes);
}

QString TextOf(KXNativeUInt data)
{
    const auto* text = reinterpret_cast<const char16_t*>(data);
    return text == nullptr ? QString() : QString::fromUtf16(text);
}

uint32_t AnswerPlugIn(TKXPlugIn& plugIn, uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult)
{
    // A code that Register accepts never reaches the switch or the manager.
    if (plugIn.Register(kxAction, data))
        return prDone;
    switch (kxAction) {
    case hcSetExtensions:
        plugIn.SetExtensions(TextOf(data));
        return prDone;
    case hcSetName:
        plugIn.SetName(TextOf(data));
        return prDone;
    case hcSetDescription:
        plugIn.SetDescription(TextOf(data));
        return prDone;
    default:
        break;
    }
    TKXPlugInManager* manager = plugIn.Parent();
    if (manager == nullptr || !manager->OnPluginCallBack)
        return prError;
    return manager->OnPluginCallBack(manager, &plugIn, kxAction, data, aResult);
}

} // namespace

extern "C" uint32_t PlugInHostCallBack(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data,
                                       KXNativeUInt* aResult)
{
    try {
        switch (kxAction) {
        case hcAllocMem:
            if (aResult == nullptr)
                return prFailed;
            // When the allocation throws, the cell stays unwritten and the plug-in gets prError.
            KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(PlugInAlloc(size_t(data))));
            return prDone;
        case hcFreeMem:
            if (aResult == nullptr)
                return prFailed;
            // The block to free is named by the cell, not by data.
            KXHostFree(reinterpret_cast<void*>(KXGetCell(aResult)));
            return prDone;
        default:
            break;
        }
        TKXPlugIn* plugIn = TKXPlugIn::FromHandler(Handler);
        if (plugIn == nullptr) {
            LogTrace(QStringLiteral("PlugInHostCallBack: запрос %1 с чужим Handler отклонён").arg(kxAction));
            return prFailed;
        }
        return AnswerPlugIn(*plugIn, kxAction, data, aResult);
    } catch (...) {
        return prError;
    }
}
