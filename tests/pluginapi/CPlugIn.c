/* A plug-in written in C against the shared header, as small as a real one can be: it
   registers through the host callback; a read replaces the title with a block of host
   memory (and asks for a scratch block and gives it back); it draws a tiny cover and ends
   the loan of a selection. */
#include "pluginapi/KXExportHeader.h"

static KXNativeUInt HostHandler;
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

/* Draws an opaque red pixel beside a transparent one, when that fits. */
static bool CPlugInDrawAlbumArt(const char16_t* FileName, TKXBitmap** Bitmap, uint32_t ThumbWidth,
                                uint32_t ThumbHeiht)
{
    KXNativeUInt block = 0;
    *Bitmap = 0;
    if (ThumbWidth < 2 || ThumbHeiht < 1)
        return false;
    if (HostCallBack(HostHandler, hcAllocMem, KXBitmapSize(2, 1), &block) != prDone || block == 0)
        return false;
    *Bitmap = (TKXBitmap*)block;
    (*Bitmap)->Width = 2;
    (*Bitmap)->Height = 1;
    KXBitmapPixels(*Bitmap)[0] = 0xFFFF0000u;
    KXBitmapPixels(*Bitmap)[1] = 0;
    return true;
}

/* Takes back every record but the last, and ends the loan at once. */
static bool CPlugInAlbumArtEdit(PKXExportArray Files)
{
    Files->CancelCount = Files->Count > 0 ? (int32_t)Files->Count - 1 : 0;
    Files->FinalFlag->Release(Files->FinalFlag);
    return true;
}

uint32_t CPlugInInit(KXNativeUInt Handler, TKXPluginCallBackProc CallBack)
{
    KXNativeUInt ignored = 0;
    HostHandler = Handler;
    HostCallBack = CallBack;
    CallBack(Handler, hcSetExtensions, (KXNativeUInt)u"mp3,ogg", &ignored);
    CallBack(Handler, hcSetReadTag, (KXNativeUInt)&CPlugInReadTag, &ignored);
    CallBack(Handler, hcSetDrawAlbumArt, (KXNativeUInt)&CPlugInDrawAlbumArt, &ignored);
    CallBack(Handler, hcSetAlbumArtEdit, (KXNativeUInt)&CPlugInAlbumArtEdit, &ignored);
    CallBack(Handler, hcSetName, (KXNativeUInt)u"Пример на C", &ignored);
    return (1u << ptGeneral) | (1u << ptFileSupport);
}
