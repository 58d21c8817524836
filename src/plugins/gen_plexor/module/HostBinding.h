#pragma once
// What binds the loaded library to its host: the handle and callback the init function
// received, the handles it asked for, and the way the library's own threads run code on the
// host's main thread.
//
// Thread rules: BindHost and the handle globals are set once, on the main thread, during the
// init call, and only read afterwards. SendHostRequest may be called from any thread for the
// requests the header allows there (hcAllocMem, hcFreeMem); RunInMainThread from any thread.

#include "pluginapi/KXExportHeader.h"

#include <functional>

class QCoreApplication;

extern KXNativeUInt HostHandler;
extern TKXPluginCallBackProc HostCallBack;
extern const TKXBitmap* HostToolImages;  // hcGetImageList, nullptr when refused
extern const TKXBitmap* HostProgramIcon; // hcGetProgramIcon piExtraLarge, nullptr when refused
extern KXNativeUInt HostMainWindow;      // hcGetMainWindow: the host's window, 0 when refused
extern QCoreApplication* HostAppWindow;  // hcGetAppHandle: the host's application object

// Keeps the init call's arguments; every handle above goes back to nullptr.
void BindHost(KXNativeUInt Handler, TKXPluginCallBackProc CallBack);

// CallBack(Handler, Code, Data, Cell); prError when no host is bound. A null Cell passes a
// cell of the library's own that nothing reads.
uint32_t SendHostRequest(KXNativeUInt Handler, uint32_t Code, KXNativeUInt Data, void* Cell);
// The same with HostHandler.
uint32_t SendHostRequest(uint32_t Code, KXNativeUInt Data, void* Cell = nullptr);

// Runs Proc on the host's main thread and returns when it has run: at once when called there,
// else by a blocking queued call to the application object (whose thread must be running its
// event loop). Exceptions of Proc are caught there. False when there is no application object.
bool RunInMainThread(const std::function<void()>& Proc);
