/* A plug-in written in C against the shared header, as small as a real one can be: it
   registers through the host callback and, on a read, replaces the title with a block of
   host memory, asks for a scratch block and gives it back. */
#include "KXExportHeader.h"

static TKXPluginCallBackProc HostCallBack;

static const char16_t NewTitle[] = u"Новое название";

static int32_t CPlugInReadTag(PKXExportData data)
{
    KXNativeUInt scratch = 0;
    if (HostCallBack(data->roHandler, hcAllocMem, 64, &scratch) != prDone || scratch == 0)
        return prFailed;
    HostCallBack(0, hcFreeMem, 0, &scratch);

    if (HostCallBack(data->roHandler, hcAllocMem, sizeof NewTitle,
                     KX_EXPORT_FIELD_CELL(data, rwTitle)) != prDone)
        return prFailed;
    memcpy(data->rwTitle, NewTitle, sizeof NewTitle);

    if (data->rwOperationFlags & ofFirstReading)
        data->rwRate = 200;
    data->rwBPM = 120;
    data->rwState = (uint8_t)(data->rwState | esHasPicture);
    data->rwOperationFlags |= ofStateChanged;
    return prDone;
}

static bool CPlugInDrawAlbumArt(const char16_t* FileName, QImage** Bitmap, uint32_t ThumbWidth,
                                uint32_t ThumbHeiht)
{
    *Bitmap = 0;
    return false;
}

uint32_t CPlugInInit(KXNativeUInt Handler, TKXPluginCallBackProc CallBack)
{
    KXNativeUInt ignored = 0;
    HostCallBack = CallBack;
    CallBack(Handler, hcSetExtensions, (KXNativeUInt)u"mp3,ogg", &ignored);
    CallBack(Handler, hcSetReadTag, (KXNativeUInt)&CPlugInReadTag, &ignored);
    CallBack(Handler, hcSetDrawAlbumArt, (KXNativeUInt)&CPlugInDrawAlbumArt, &ignored);
    CallBack(Handler, hcSetName, (KXNativeUInt)u"Пример на C", &ignored);
    return (1u << ptGeneral) | (1u << ptFileSupport);
}
