// A plug-in whose init function brings the process down with a signal.
#include "pluginapi/KXExportHeader.h"

#include <csignal>

extern "C" uint32_t KXPlugInInitFunction(KXNativeUInt, TKXPluginCallBackProc)
{
    std::raise(SIGSEGV);
    return 3;
}
