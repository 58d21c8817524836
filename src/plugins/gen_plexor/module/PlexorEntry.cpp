// The library's one export.
#include "pluginapi/KXExportHeader.h"
#include "PlugInBinding.h"
#include "TagOptionsDialog.h"

uint32_t KXPlugInInitFunction(KXNativeUInt Handler, TKXPluginCallBackProc CallBack)
{
    // Set before the init call, so PluginConfigure has its dialog once the host knows it.
    InstallTagOptionsDialog();
    return InitPlugIn(Handler, CallBack);
}
