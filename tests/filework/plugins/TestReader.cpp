// A format plug-in that reads and writes nothing real: its read procedure sets the title to
// "<id>:<file name>" and BPM to 120. Paths tell it how to misbehave:
//   "fail-<id>"  this plug-in changes the title and BPM, then answers 4
//   "keep"       answers 0 and changes nothing
//   "missing"    answers 4 and changes nothing, as a read of a file that is not there
//   "twice"      stores one new block in both the title and the comment
//   "swap"       swaps the host's artist and album blocks
// KXT_ID, KXT_EXTENSIONS and KXT_FEATURES come from the build.
#include "TestLog.h"

#include <cstring>
#include <string>

namespace {

KXNativeUInt Handler = 0;
TKXPluginCallBackProc Host = nullptr;
const std::string Id = KXT_ID;

std::string PathOf(PKXExportData data)
{
    return Utf8(data->roFilePath);
}

bool Has(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

int32_t ReadTag(PKXExportData data)
{
    const std::string path = PathOf(data);
    TestLog(Id + " read " + path);
    if (Has(path, "keep"))
        return 0;
    if (Has(path, "missing"))
        return 4;
    if (Has(path, "swap")) {
        char16_t* artist = data->rwArtist;
        data->rwArtist = data->rwAlbum;
        data->rwAlbum = artist;
        return 0;
    }
    StoreText(Host, KX_EXPORT_FIELD_CELL(data, rwTitle), Wide(Id + ":" + FileNameOf(path)));
    if (Has(path, "twice"))
        data->rwComment = data->rwTitle;
    data->rwBPM = 120;
    if (Has(path, "fail-" + Id)) {
        data->rwBPM = 99;
        return 4;
    }
    return 0;
}

int32_t WriteTag(PKXExportData data)
{
    const std::string path = PathOf(data);
    TestLog(Id + " write " + path + " title=" + Utf8(data->rwTitle));
    return Has(path, "fail-" + Id) ? 4 : 0;
}

uint32_t Notify(KXNativeUInt handler, uint32_t code, KXNativeUInt, KXNativeUInt*)
{
    TestLog(Id + " notify " + std::to_string(code) + (handler == Handler ? " own" : " foreign"));
    return 0;
}

} // namespace

extern "C" uint32_t KXPlugInInitFunction(KXNativeUInt handler, TKXPluginCallBackProc callBack)
{
    Handler = handler;
    Host = callBack;
    TestLog(Id + " init");
    callBack(handler, hcSetExtensions, reinterpret_cast<KXNativeUInt>(KXT_EXTENSIONS), nullptr);
    callBack(handler, hcSetReadTag, reinterpret_cast<KXNativeUInt>(&ReadTag), nullptr);
    callBack(handler, hcSetWriteTag, reinterpret_cast<KXNativeUInt>(&WriteTag), nullptr);
    callBack(handler, hcSetCallBack, reinterpret_cast<KXNativeUInt>(&Notify), nullptr);
    const std::u16string name = Wide("Reader " + Id);
    callBack(handler, hcSetName, reinterpret_cast<KXNativeUInt>(name.c_str()), nullptr);
    return KXT_FEATURES;
}
