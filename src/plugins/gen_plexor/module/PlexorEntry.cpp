// The library's one export.
#include "pluginapi/KXExportHeader.h"
#include "PlugInBinding.h"

uint32_t KXPlugInInitFunction(KXNativeUInt Handler, TKXPluginCallBackProc CallBack)
{
    return InitPlugIn(Handler, CallBack);
}
