#pragma once
// TKXPlugInManager: finds the plug-in libraries in a folder, holds them for the host's
// lifetime, and passes the requests that the host does not answer itself to OnPluginCallBack
// (the main window's answers; see KXHostRequestHandler.h).
//
// Plug-in files: "<prefix><name>.so" with the prefix "gen_", "fmt_", "pl_" or "rep_"
// (case-sensitive), listed "gen_" ones first, then "fmt_", "pl_" and "rep_" ones, each kind in
// the ordinal order of the names, so that every start sees the same order and a general
// plug-in is asked before a format-only one. "gen_" libraries load in LoadPlugIns; "fmt_" ones at the first use of the
// file-support list; "pl_" and "rep_" ones are listed and never loaded.
//
// Thread rules: create, LoadPlugIns, set OnPluginCallBack and destroy on the main thread. The
// manager frees every plug-in (unloading its library) when it is destroyed, and never before.

#include "filework/KXFileSupportPlugInList.h"
#include "filework/KXPlugIn.h"
#include "filework/KXPlugInInitGuard.h"
#include "pluginapi/KXExportHeader.h"

#include <QString>

#include <functional>

class TKXDataBase;

class TKXPlugInManager
{
public:
    // sender is the manager, plugIn the requesting plug-in.
    using TOnPlugInCallBack = std::function<uint32_t(TKXPlugInManager* sender, TKXPlugIn* plugIn,
                                                     uint32_t action, KXNativeUInt data, KXNativeUInt* aResult)>;

    // initGuardFolder: where the crash markers of library loading live.
    explicit TKXPlugInManager(TKXDataBase* parent,
                              const QString& initGuardFolder = TKXPlugInInitGuard::DefaultFolder());
    ~TKXPlugInManager();
    TKXPlugInManager(const TKXPlugInManager&) = delete;
    TKXPlugInManager& operator=(const TKXPlugInManager&) = delete;

    // The folder "plugins" beside the program file.
    static QString DefaultPlugInDir();
    // Scans plugInDir; a folder that does not exist adds nothing.
    void LoadPlugIns(const QString& plugInDir);

    TKXDataBase* DataBase() const { return FParent; }
    TKXPluginList& PlugIns() { return FPlugList; }
    TFileSupportPlugInList& FileSupport() { return FFileSupportPlugInList; }
    const TKXPlugInInitGuard* InitGuard() const { return &FInitGuard; }

    TOnPlugInCallBack OnPluginCallBack;

private:
    TKXDataBase* FParent;
    TKXPlugInInitGuard FInitGuard;
    TKXPluginList FPlugList;
    TFileSupportPlugInList FFileSupportPlugInList;
};
