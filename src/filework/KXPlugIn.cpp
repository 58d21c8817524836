/*
 * Loads a plug-in library, lets its init function register procedures through the host callback,
 * and forwards calls to them while the plug-in is ready. The procedures sit in atomic slots,
 * readable without a lock. One lock serialises loading and unloading, a second guards the texts
 * and the extension list, and a third guards the process-wide set that turns a handle back into an
 * object. Unloading withdraws the ready flag and the slots before it closes the library.
 */
#include "filework/KXPlugIn.h"

#include "filework/KXHostCallBack.h"
#include "filework/KXPlugInInitGuard.h"
#include "filework/KXPlugInManager.h"
#include "util/LogFile.h"

#include <QCoreApplication>
#include <QThread>
#include <QObject>

#include <dlfcn.h>

#include <algorithm>
#include <shared_mutex>
#include <unordered_set>

namespace {

// Every TKXPlugIn that exists, for FromHandler.
struct TLivePlugIns
{
    std::shared_mutex Lock;
    std::unordered_set<const TKXPlugIn*> Set;
};

TLivePlugIns& LivePlugIns()
{
    static TLivePlugIns live;
    return live;
}

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no main thread to compare with, so any thread passes.
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

TKXPlugIn::TKXPlugIn(const QString& moduleName, TKXPlugInManager* parent, bool createSuspended)
    : FModuleName(moduleName), FParent(parent)
{
    {
        // Entered before loading, because the init function receives the handle and may call the
        // host with it at once.
        TLivePlugIns& live = LivePlugIns();
        std::unique_lock lock(live.Lock);
        live.Set.insert(this);
    }
    if (!createSuspended)
        LoadLib();
}

TKXPlugIn::~TKXPlugIn()
{
    {
        // The object stays in the live set during the unload, so its handle still resolves if
        // library code calls the host while being closed.
        std::lock_guard lock(FLoadLock);
        Unload();
    }
    TLivePlugIns& live = LivePlugIns();
    std::unique_lock lock(live.Lock);
    live.Set.erase(this);
}

TKXPlugIn* TKXPlugIn::FromHandler(KXNativeUInt handler)
{
    TLivePlugIns& live = LivePlugIns();
    std::shared_lock lock(live.Lock);
    // The handle serves only as a search key and is not dereferenced, so a stale or made-up number
    // gives nullptr. The lock covers just the lookup; the caller must know that the plug-in stays
    // alive afterwards.
    const auto it = live.Set.find(reinterpret_cast<const TKXPlugIn*>(handler));
    return it == live.Set.end() ? nullptr : const_cast<TKXPlugIn*>(*it);
}

bool TKXPlugIn::LoadLib()
{
    // A quick test without the lock; it is repeated under the lock because another thread may have
    // finished loading in between.
    if (Ready())
        return true;
    std::lock_guard lock(FLoadLock);
    if (Ready() || FModuleHandle != nullptr) // loaded meanwhile, or loading on this thread
        return Ready();
    try {
        return DoLoadLib();
    } catch (...) {
        // Unload also clears slots that the init function filled before the exception.
        Unload();
        Fail(QStringLiteral("исключение при загрузке модуля"));
        return false;
    }
}

bool TKXPlugIn::DoLoadLib()
{
    FFeatures.store(0, std::memory_order_release);
    {
        std::lock_guard lock(FTextLock);
        FSupportedFormatExt.Clear();
        // A new generation makes the per-thread copies in ClaimsExt outdated, so none keeps
        // extensions from an earlier load.
        FExtGeneration.store(NextExtGeneration(), std::memory_order_release);
        FLoadError.clear();
    }
    const TKXPlugInInitGuard* guard = FParent != nullptr ? FParent->InitGuard() : nullptr;
    if (guard != nullptr && guard->Quarantined(FModuleName)) {
        Fail(QStringLiteral("модуль пропущен: его загрузка аварийно завершила программу"));
        return false;
    }
    if (guard != nullptr)
        guard->BeginLoad(FModuleName);
    // Ends the guard's mark on each way out, by return or exception. If the process dies during
    // the load, the destructor does not run and the mark is left open.
    struct TEndLoad
    {
        const TKXPlugInInitGuard* Guard;
        const QString& Path;
        ~TEndLoad()
        {
            if (Guard != nullptr)
                Guard->EndLoad(Path);
        }
    } endLoad{guard, FModuleName};

    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded after it.
    FModuleHandle = dlopen(FModuleName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (FModuleHandle == nullptr) {
        const char* why = dlerror();
        Fail(QStringLiteral("модуль не загружен: ") + QString::fromLocal8Bit(why != nullptr ? why : "?"));
        return false;
    }
    const auto init = reinterpret_cast<TKXPlugInInitFunction>(dlsym(FModuleHandle, KXPlugInInitFunctionName));
    if (init == nullptr) {
        // The library stays loaded with no features, as the interface says.
        FReady.store(true, std::memory_order_release);
        Fail(QStringLiteral("в модуле нет функции ") + QLatin1String(KXPlugInInitFunctionName));
        return true;
    }
    uint32_t features = 0;
    try {
        // The slots may be filled during this call, but CallBack and Configure refuse to use them
        // until the ready flag is set.
        features = init(Handler(), &PlugInHostCallBack);
    } catch (...) {
        Unload();
        Fail(QStringLiteral("исключение в функции ") + QLatin1String(KXPlugInInitFunctionName));
        return false;
    }
    // Unknown bits are dropped first, so a plug-in that names only unknown features counts as one
    // with none and is unloaded.
    features &= KXPlugInFeatureMask;
    if (features == 0) {
        Unload();
        Fail(QStringLiteral("модуль не назвал ни одной своей возможности"));
        return false;
    }
    // Features are stored before the ready flag, so a thread that sees the flag also finds them in
    // place.
    FFeatures.store(features, std::memory_order_release);
    FReady.store(true, std::memory_order_release);
    return true;
}

void TKXPlugIn::Unload()
{
    FReady.store(false, std::memory_order_release);
    FFeatures.store(0, std::memory_order_release);
    ClearSlots();
    if (OnMainThread()) {
        // Panels go before dlclose, while library code that their destruction may reach is still
        // mapped. A panel already deleted by its window reads as null here, and deleting null does
        // nothing.
        for (const QPointer<QObject>& panel : FDockPanels)
            delete panel.data();
        FDockPanels.clear();
    }
    if (FModuleHandle != nullptr)
        dlclose(FModuleHandle);
    // The null handle lets LoadLib try again and makes a second Unload skip dlclose.
    FModuleHandle = nullptr;
}

void TKXPlugIn::ClearSlots()
{
    for (std::atomic<KXNativeUInt>* slot :
         {&FReadTag, &FWriteTeg, &FDrawAlbumArt, &FAlbumArtEdit, &FGetProp, &FSetProp, &FCallBack, &FConfig})
        slot->store(0, std::memory_order_release);
}

void TKXPlugIn::Fail(const QString& why)
{
    {
        std::lock_guard lock(FTextLock);
        FLoadError = why;
    }
    LogTrace(QStringLiteral("TKXPlugIn.LoadLib: ") + FModuleName + QStringLiteral(": ") + why);
}

QString TKXPlugIn::LoadError() const
{
    std::lock_guard lock(FTextLock);
    return FLoadError;
}

QString TKXPlugIn::Name() const
{
    std::lock_guard lock(FTextLock);
    return FName;
}

QString TKXPlugIn::Description() const
{
    std::lock_guard lock(FTextLock);
    return FDescription;
}

TKXExtList TKXPlugIn::SupportedFormatExt() const
{
    std::lock_guard lock(FTextLock);
    return FSupportedFormatExt;
}

uint64_t TKXPlugIn::NextExtGeneration()
{
    static std::atomic<uint64_t> last{0};
    // The first number given is 1, so the 0 in a fresh copy never matches a real generation.
    // Relaxed order is enough for numbers to be unique.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Asked for every file of a run on every reading thread, while the extensions hardly ever
// change: each thread keeps a copy of them, taken again when they changed. A generation is
// never given twice, so a copy cannot stand for another plug-in made at the same address.
// The files of a folder mostly share their extension: the last answer is kept with the copy.
bool TKXPlugIn::ClaimsExt(QStringView ext) const
{
    struct TCopy
    {
        const TKXPlugIn* PlugIn;
        uint64_t Generation;
        TKXExtList Ext;
        QString LastExt;
        bool LastClaimed = false;
    };
    constexpr size_t MaxCopies = 32;
    thread_local std::vector<TCopy> copies;
    const uint64_t generation = FExtGeneration.load(std::memory_order_acquire);
    auto copy = std::find_if(copies.begin(), copies.end(), [this](const TCopy& c) { return c.PlugIn == this; });
    if (copy == copies.end() || copy->Generation != generation) {
        std::lock_guard lock(FTextLock);
        if (copy == copies.end()) {
            // At 32 copies the one inserted first gives way. Erasing and inserting invalidate
            // iterators, so copy is taken anew from insert.
            if (copies.size() >= MaxCopies)
                copies.erase(copies.begin());
            copy = copies.insert(copies.end(), TCopy{this, 0, {}, {}, false});
        }
        // Read again under the lock, where the writers change number and list together; the value
        // read before the lock might belong to an older list.
        copy->Generation = FExtGeneration.load(std::memory_order_relaxed);
        copy->Ext = FSupportedFormatExt;
        copy->LastExt.clear();
    }
    // An empty LastExt means that no answer is kept, so an empty extension is looked up each time.
    if (copy->LastExt.isEmpty() || copy->LastExt != ext) {
        copy->LastExt = ext.toString();
        copy->LastClaimed = copy->Ext.Contains(copy->LastExt);
    }
    return copy->LastClaimed;
}

uint32_t TKXPlugIn::CallBack(uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult)
{
    // The pointer is read once, so the null test and the call use the same value even if the slot
    // is cleared in between.
    const TKXPluginCallBackProc notify = NotifyProc();
    if (!Ready() || notify == nullptr)
        return prNotSupported;
    try {
        return notify(Handler(), kxAction, data, aResult);
    } catch (...) {
        return prError;
    }
}

void TKXPlugIn::Configure(uint16_t cfgType)
{
    const TConfigProc config = ConfigProc();
    if (!Ready() || config == nullptr)
        return;
    try {
        config(Handler(), cfgType);
    } catch (...) {
        LogTrace(QStringLiteral("TKXPlugIn.Configure: ") + FModuleName + QStringLiteral(": исключение"));
    }
}

bool TKXPlugIn::Register(uint32_t code, KXNativeUInt proc)
{
    std::atomic<KXNativeUInt>* slot = nullptr;
    switch (code) {
    case hcSetReadTag: slot = &FReadTag; break;
    case hcSetWriteTag: slot = &FWriteTeg; break;
    case hcSetConfig: slot = &FConfig; break;
    case hcSetGetProp: slot = &FGetProp; break;
    case hcSetSetProp: slot = &FSetProp; break;
    case hcSetCallBack: slot = &FCallBack; break;
    case hcSetDrawAlbumArt: slot = &FDrawAlbumArt; break;
    case hcSetAlbumArtEdit: slot = &FAlbumArtEdit; break;
    default: return false;
    }
    // Storing 0 withdraws a procedure, since the callers treat a null slot as not supported.
    slot->store(proc, std::memory_order_release);
    return true;
}

void TKXPlugIn::SetExtensions(const QString& text)
{
    // The added comma closes the last name: "mp3,ogg" splits into "mp3", "ogg" and an empty rest,
    // which the loop leaves out.
    const QStringList pieces = (text + QLatin1Char(',')).split(QLatin1Char(','));
    std::lock_guard lock(FTextLock);
    FSupportedFormatExt.Clear();
    // The last piece is what follows the final comma: no comma ends it.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        FSupportedFormatExt.Add(pieces.at(i));
    FExtGeneration.store(NextExtGeneration(), std::memory_order_release);
}

void TKXPlugIn::SetName(const QString& name)
{
    std::lock_guard lock(FTextLock);
    FName = name;
}

void TKXPlugIn::SetDescription(const QString& description)
{
    std::lock_guard lock(FTextLock);
    FDescription = description;
}

void TKXPlugIn::AdoptDockPanel(QObject* panel)
{
    // Kept as a QPointer, because the window may delete the panel before the plug-in is unloaded.
    FDockPanels.emplace_back(panel);
}

void TKXPluginList::Add(std::unique_ptr<TKXPlugIn> plugIn)
{
    FItems.push_back(std::move(plugIn));
}

void TKXPluginList::Clear()
{
    // Last found, first freed: a library that another one's code relies on goes last.
    while (!FItems.empty())
        FItems.pop_back();
}

void TKXPluginList::CallBack(uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult)
{
    // The plug-ins are called in list order with the same result cell, so a later one can
    // overwrite an earlier value. Their return codes are dropped, and a failing plug-in does not
    // stop the round.
    for (const std::unique_ptr<TKXPlugIn>& plugIn : FItems)
        plugIn->CallBack(kxAction, data, aResult); // TKXPlugIn::CallBack drops exceptions
}
