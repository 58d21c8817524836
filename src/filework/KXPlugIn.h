#pragma once
// TKXPlugIn: one plug-in library file, found in the plug-ins folder; TKXPluginList: every
// plug-in the manager found, in the order of their file names, owning them.
//
// The address of a TKXPlugIn is the Handler its library receives. Every live TKXPlugIn is
// listed in a process-wide set, so that the host callback turns a Handler back into a plug-in
// only when it is one (FromHandler); a stale or forged value finds nothing.
//
// Loading: LoadLib loads the library (RTLD_NOW | RTLD_LOCAL, so that its symbols never replace
// the host's), calls its init function once and keeps the feature bits. A library that does
// not load, raises in its init call or returns no feature bit is unloaded again and reported
// (LoadError, and the trace); one that lacks the init function stays loaded with no features.
// Every call into the library is guarded: an exception that escapes it counts as a failure.
//
// Thread rules: LoadLib may run on any thread (a format plug-in loads on the first thread that
// needs it) and is serialised per plug-in. Registrations come from any thread and are atomic
// or locked; the notification and settings procedures are called on the main thread.

#include "filework/KXExtList.h"
#include "pluginapi/KXExportHeader.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class TKXPlugInManager;

class TKXPlugIn
{
public:
    // Keeps the path; loads the library at once unless createSuspended.
    TKXPlugIn(const QString& moduleName, TKXPlugInManager* parent, bool createSuspended);
    virtual ~TKXPlugIn();
    TKXPlugIn(const TKXPlugIn&) = delete;
    TKXPlugIn& operator=(const TKXPlugIn&) = delete;

    // Loads and initialises the library when it is not loaded; the result is Ready().
    virtual bool LoadLib();

    bool Ready() const { return FReady.load(std::memory_order_acquire); }
    TPlugInFeatures Features() const { return FFeatures.load(std::memory_order_acquire); }
    bool HasFeature(TPlugInType type) const { return (Features() & (1u << type)) != 0; }
    const QString& ModuleName() const { return FModuleName; }
    TKXPlugInManager* Parent() const { return FParent; }
    // What the last LoadLib reported: why it failed, or that the init function is missing;
    // empty after a clean load.
    QString LoadError() const;

    QString Name() const;
    QString Description() const;
    TKXExtList SupportedFormatExt() const;
    bool ClaimsExt(QStringView ext) const;

    // The procedures the library registered, null until it did.
    TExportDataProc ReadTagProc() const { return Slot<TExportDataProc>(FReadTag); }
    TExportDataProc WriteTagProc() const { return Slot<TExportDataProc>(FWriteTeg); }
    TKXDrawAlbumArt DrawAlbumArtProc() const { return Slot<TKXDrawAlbumArt>(FDrawAlbumArt); }
    TKXEditFilesEditProc AlbumArtEditProc() const { return Slot<TKXEditFilesEditProc>(FAlbumArtEdit); }
    TFilePropProc GetPropProc() const { return Slot<TFilePropProc>(FGetProp); }
    TFilePropProc SetPropProc() const { return Slot<TFilePropProc>(FSetProp); }
    TKXPluginCallBackProc NotifyProc() const { return Slot<TKXPluginCallBackProc>(FCallBack); }
    TConfigProc ConfigProc() const { return Slot<TConfigProc>(FConfig); }

    // One notification to this plug-in, Handler = the plug-in itself: prNotSupported without
    // a notification procedure, prError when it raised, else its result.
    uint32_t CallBack(uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult);
    // The settings procedure, when registered; its result and exceptions are dropped.
    void Configure(uint16_t cfgType);

    KXNativeUInt Handler() const { return reinterpret_cast<KXNativeUInt>(this); }
    // The live plug-in whose address handler is, or null.
    static TKXPlugIn* FromHandler(KXNativeUInt handler);

    // --- what the host callback stores ---
    // Codes 1 to 5, 11, 19 and 20; false for any other code.
    bool Register(uint32_t code, KXNativeUInt proc);
    // Request 8: the text gets a final comma, and each piece a comma ends is an extension.
    void SetExtensions(const QString& text);
    void SetName(const QString& name);
    void SetDescription(const QString& description);
    // A dock panel made for this plug-in: deleted, with the widgets the plug-in put on it,
    // before the library is unloaded.
    void AdoptDockPanel(QObject* panel);

private:
    template <typename T>
    static T Slot(const std::atomic<KXNativeUInt>& slot)
    {
        return reinterpret_cast<T>(slot.load(std::memory_order_acquire));
    }
    bool DoLoadLib();
    void Unload();
    void ClearSlots();
    void Fail(const QString& why);

    QString FModuleName;
    void* FModuleHandle = nullptr;
    std::atomic<bool> FReady{false};
    std::atomic<TPlugInFeatures> FFeatures{0};
    TKXPlugInManager* FParent;
    std::recursive_mutex FLoadLock; // a library's init may reach LoadLib of itself again

    mutable std::mutex FTextLock; // the texts, the extensions and the load error
    TKXExtList FSupportedFormatExt;
    static uint64_t NextExtGeneration();
    std::atomic<uint64_t> FExtGeneration{NextExtGeneration()}; // a new one for each change
    QString FName, FDescription, FLoadError;

    std::atomic<KXNativeUInt> FReadTag{0}, FWriteTeg{0}, FDrawAlbumArt{0}, FAlbumArtEdit{0},
        FGetProp{0}, FSetProp{0}, FCallBack{0}, FConfig{0};

    std::vector<QPointer<QObject>> FDockPanels; // main thread only
};

class TKXPluginList
{
public:
    void Add(std::unique_ptr<TKXPlugIn> plugIn);
    TKXPlugIn* GetPlugin(int index) const { return FItems.at(size_t(index)).get(); }
    int Count() const { return int(FItems.size()); }
    void Clear();

    // The broadcast: every Ready plug-in with a notification procedure, in list order, gets
    // the call with its own Handler; an exception of one is dropped, results are ignored.
    void CallBack(uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult);

private:
    std::vector<std::unique_ptr<TKXPlugIn>> FItems;
};
