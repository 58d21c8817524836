// A plug-in that registers a reader for "wav" and then returns no feature the host knows
// (only a bit above the four), so the host unloads it again.
#include "TestLog.h"

namespace {

int32_t ReadTag(PKXExportData)
{
    TestLog("nofeatures read");
    return 0;
}

} // namespace

extern "C" uint32_t KXPlugInInitFunction(KXNativeUInt handler, TKXPluginCallBackProc callBack)
{
    TestLog("nofeatures init");
    callBack(handler, hcSetExtensions, reinterpret_cast<KXNativeUInt>(u"wav"), nullptr);
    callBack(handler, hcSetReadTag, reinterpret_cast<KXNativeUInt>(&ReadTag), nullptr);
    return 0x10;
}
