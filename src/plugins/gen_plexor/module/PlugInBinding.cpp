/*
 * Carries out the init call and answers the host's settings and notification calls. Start-up work
 * runs once, then the host is bound, then procedures and texts are registered, and last the host's
 * handles are fetched into the HostBinding globals. The settings dialog is reached through a
 * pointer set from outside, so this code needs no widgets.
 */
#include "PlugInBinding.h"

#include "ExtensionList.h"
#include "HostBinding.h"
#include "ReadTagProc.h"
#include "TagSettings.h"
#include "WriteTagProc.h"

#include <exception>
#include <mutex>

const char16_t PlugInName[] = u"Plexor v 2.2";
const char16_t PlugInDescription[] =
    u"Поддержка чтения и записи тегов большинства распространенных типов аудио файлов. Поддержка изображений.\r\n"
    u"Построен на библиотеке Qt 6.";

namespace {

TSettingsDialog SettingsDialog = nullptr;

template <typename TProc>
KXNativeUInt ProcData(TProc Proc)
{
    // Callers name the procedure type explicitly, so a procedure whose signature does not match
    // fails to compile instead of being hidden by this cast.
    return reinterpret_cast<KXNativeUInt>(Proc);
}

KXNativeUInt TextData(const char16_t* Text)
{
    return reinterpret_cast<KXNativeUInt>(Text);
}

// A handle the host answers into the cell, or nullptr when it refused.
template <typename THandle>
THandle* AskHandle(uint32_t Code, KXNativeUInt Data)
{
    KXNativeUInt cell = 0;
    return SendHostRequest(Code, Data, &cell) == prDone ? reinterpret_cast<THandle*>(cell) : nullptr;
}

void StartLibrary()
{
    static std::once_flag started;
    // If a start step throws, the flag stays unset and the next init call tries again.
    std::call_once(started, [] {
        LoadTagSettings();
        PluginExtList();
    });
}

} // namespace

uint32_t InitPlugIn(KXNativeUInt Handler, TKXPluginCallBackProc CallBack)
{
    try {
        StartLibrary();
        // Must precede the requests, which go through the stored callback and handle, and the
        // handle assignments below, which it would otherwise clear.
        BindHost(Handler, CallBack);
        // The pointer stays valid after this call because the list is a static string that is
        // never changed.
        SendHostRequest(hcSetExtensions, TextData(reinterpret_cast<const char16_t*>(PluginExtList().utf16())));
        SendHostRequest(hcSetReadTag, ProcData<TExportDataProc>(&PluginReadTag));
        SendHostRequest(hcSetWriteTag, ProcData<TExportDataProc>(&PluginWriteTag));
        SendHostRequest(hcSetCallBack, ProcData<TKXPluginCallBackProc>(&PluginCallBack));
        SendHostRequest(hcSetConfig, ProcData<TConfigProc>(&PluginConfigure));
        SendHostRequest(hcSetName, TextData(PlugInName));
        SendHostRequest(hcSetDescription, TextData(PlugInDescription));
        HostToolImages = AskHandle<const TKXBitmap>(hcGetImageList, ilToolImages);
        HostProgramIcon = AskHandle<const TKXBitmap>(hcGetProgramIcon, piExtraLarge);
        KXNativeUInt window = 0;
        // The window is a number rather than a pointer, so it is asked for without AskHandle; a
        // refusal gives 0 whatever the cell holds.
        HostMainWindow = SendHostRequest(hcGetMainWindow, 0, &window) == prDone ? window : 0;
        HostAppWindow = AskHandle<QCoreApplication>(hcGetAppHandle, 0);
    } catch (...) {
        // A host that raised through its callback still gets the features: what was
        // registered before stays usable.
    }
    return (1u << ptGeneral) | (1u << ptFileSupport);
}

void SetSettingsDialog(TSettingsDialog Show)
{
    SettingsDialog = Show;
}

uint32_t PluginCallBack(KXNativeUInt Handler, uint32_t kxAction, KXNativeUInt data, KXNativeUInt* aResult)
{
    return 0;
}

int32_t PluginConfigure(KXNativeUInt Handler, uint16_t CfgType)
{
    if (CfgType != ctSettingsDialog || SettingsDialog == nullptr)
        return 0;
    try {
        SettingsDialog();
    } catch (...) {
        // Exceptions end here as an error code, since they must not cross into the host.
        return prError;
    }
    return 0;
}
