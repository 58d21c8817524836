// A plug-in that breaks the rule that nothing is thrown across the boundary: with
// KXT_THROW_IN_INIT its init function throws; otherwise every procedure it registers does.
#include "TestLog.h"

#include <stdexcept>

namespace {

int32_t ReadTag(PKXExportData data)
{
    TestLog("thrower read");
    data->rwBPM = 7; // a change that must not reach the catalogue
    throw std::runtime_error("read");
}

int32_t WriteTag(PKXExportData)
{
    TestLog("thrower write");
    throw std::runtime_error("write");
}

uint32_t Notify(KXNativeUInt, uint32_t code, KXNativeUInt, KXNativeUInt*)
{
    TestLog("thrower notify " + std::to_string(code));
    throw std::runtime_error("notify");
}

bool DrawAlbumArt(const char16_t*, TKXBitmap**, uint32_t, uint32_t)
{
    throw std::runtime_error("draw");
}

bool EditAlbumArt(PKXExportArray)
{
    throw std::runtime_error("edit");
}

int32_t Configure(KXNativeUInt, uint16_t)
{
    throw std::runtime_error("configure");
}

} // namespace

extern "C" uint32_t KXPlugInInitFunction(KXNativeUInt handler, TKXPluginCallBackProc callBack)
{
    TestLog("thrower init");
    callBack(handler, hcSetExtensions, reinterpret_cast<KXNativeUInt>(u"mp3,ogg"), nullptr);
    callBack(handler, hcSetReadTag, reinterpret_cast<KXNativeUInt>(&ReadTag), nullptr);
#ifdef KXT_THROW_IN_INIT
    throw std::runtime_error("init");
#endif
    callBack(handler, hcSetWriteTag, reinterpret_cast<KXNativeUInt>(&WriteTag), nullptr);
    callBack(handler, hcSetCallBack, reinterpret_cast<KXNativeUInt>(&Notify), nullptr);
    callBack(handler, hcSetDrawAlbumArt, reinterpret_cast<KXNativeUInt>(&DrawAlbumArt), nullptr);
    callBack(handler, hcSetAlbumArtEdit, reinterpret_cast<KXNativeUInt>(&EditAlbumArt), nullptr);
    callBack(handler, hcSetConfig, reinterpret_cast<KXNativeUInt>(&Configure), nullptr);
    return (1u << ptGeneral) | (1u << ptFileSupport);
}
