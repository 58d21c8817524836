/*
 * Answers the requests the plug-in manager passes on and tells the plug-ins about dock panels and
 * the focused item. Install hooks HandlePluginRequest into the manager; it turns away other
 * threads and missing result cells, so the methods behind it write their answers without testing
 * again. Image lists and icons are handed out as bitmaps of blocks this object owns, and replacing
 * a list or the program icon destroys the blocks behind earlier answers. Notices travel the other
 * way, through the manager's plug-in list, with a cell that lives only for the call.
 */
#include "filework/KXHostRequestHandler.h"

#include "filework/KXBitmapBlock.h"
#include "filework/KXExportArrayHelper.h"
#include "filework/KXExportDataTools.h"
#include "filework/KXHostWindows.h"
#include "filework/KXPlugIn.h"
#include "filework/KXPlugInManager.h"
#include "util/LogFile.h"

#include <QGuiApplication>
#include <QThread>

#include <cstring>
#include <unordered_set>

namespace {

// False as well while no application object exists, so requests are refused then too.
bool OnMainThread()
{
    return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString TextAt(const char16_t* text)
{
    return text == nullptr ? QString() : QString::fromUtf16(text);
}

// 0 stands for an unknown size, which AnswerProgramIcon turns into prFailed.
int IconSide(KXNativeUInt data)
{
    switch (data) {
    case piExtraLarge: return 48;
    case piLarge: return 32;
    case piSmall: return 16;
    default: return 0;
    }
}

} // namespace

TKXHostRequestHandler::TKXHostRequestHandler(TKXPlugInManager& manager, IKXHostWindows* windows)
    : FManager(manager), FWindows(windows)
{
    // Both lists get an entry at once, so a plug-in that asks before the program has set its
    // strips receives an empty list, not a failure.
    SetImageList(ilToolImages, QImage());
    SetImageList(ilTreeImages, QImage());
}

TKXHostRequestHandler::~TKXHostRequestHandler()
{
    // The installed callback holds a plain pointer to this object and must go with it; a handler
    // that was never installed leaves the manager's callback alone.
    if (FInstalled)
        FManager.OnPluginCallBack = nullptr; // its requests then answer prError
}

void TKXHostRequestHandler::Install()
{
    FInstalled = true;
    FManager.OnPluginCallBack = [this](TKXPlugInManager* sender, TKXPlugIn* plugIn, uint32_t action,
                                       KXNativeUInt data, KXNativeUInt* aResult) {
        return HandlePluginRequest(sender, plugIn, action, data, aResult);
    };
}

// The new block is built before the old one is destroyed, so a build that throws leaves the former
// list in place.
void TKXHostRequestHandler::SetImageList(TKXImageListKind kind, const QImage& strip)
{
    // An empty list still has the height of its images.
    FImageLists[kind] = strip.isNull() ? std::make_unique<TKXBitmapBlock>(0, 16) : std::make_unique<TKXBitmapBlock>(strip);
}

void TKXHostRequestHandler::SetProgramIcon(const QIcon& icon)
{
    FProgramIcon = icon;
    // The cached sizes were drawn from the former icon; each is drawn anew when next asked for.
    FProgramIcons.clear();
}

uint32_t TKXHostRequestHandler::HandlePluginRequest(TKXPlugInManager*, TKXPlugIn* plugIn, uint32_t action,
                                                    KXNativeUInt data, KXNativeUInt* aResult)
{
    // Such a request is refused at once, not queued for the main thread, since the windows and
    // pixmaps used below belong to that thread.
    if (!OnMainThread()) {
        LogTrace(QStringLiteral("HandlePluginRequest: запрос %1 не из главного потока отклонён").arg(action));
        return prFailed;
    }
    // Pausing and resuming hand nothing back, so these two alone may come without a cell.
    const bool needsCell = action != hcPausePlayer && action != hcResumePlayer;
    if (needsCell && aResult == nullptr)
        return prFailed;
    switch (action) {
    case hcGetMainWindow:
    case hcGetMainWindowAlias:
        // Without windows the answer is a zero handle with prDone, not a failure.
        KXSetCell(aResult, FWindows != nullptr ? FWindows->MainWindowHandle() : 0);
        return prDone;
    case hcCreateDockPanel:
        return CreateDockPanel(plugIn, data, aResult);
    case hcGetImageList:
        return AnswerImageList(data, aResult);
    case hcGetProgramIcon:
        return AnswerProgramIcon(data, aResult);
    case hcGetAppHandle:
        KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(QCoreApplication::instance()));
        return prDone;
    case hcGetSelection:
        return AnswerSelection(aResult);
    case hcPausePlayer:
        // The request counts as done even when nobody has set a player hook.
        if (OnPausePlayer)
            OnPausePlayer(uint32_t(data));
        return prDone;
    case hcResumePlayer:
        if (OnResumePlayer)
            OnResumePlayer();
        return prDone;
    default:
        return prFailed;
    }
}

uint32_t TKXHostRequestHandler::AnswerImageList(KXNativeUInt data, KXNativeUInt* aResult)
{
    // The range is tested before data is narrowed to int: a wide value such as 4294967296 would
    // otherwise shrink to 0 and could pass for a list.
    const auto it = data <= ilTreeImages ? FImageLists.find(int(data)) : FImageLists.end();
    if (it == FImageLists.end())
        return prFailed;
    KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(it->second->Bitmap()));
    return prDone;
}

uint32_t TKXHostRequestHandler::AnswerProgramIcon(KXNativeUInt data, KXNativeUInt* aResult)
{
    const int side = IconSide(data);
    if (side == 0)
        return prFailed;
    // The lookup makes an empty entry for a new size; it is filled on the first request, and later
    // ones get the same bitmap until SetProgramIcon clears the cache.
    std::unique_ptr<TKXBitmapBlock>& icon = FProgramIcons[side];
    if (!icon) {
        const QIcon source = FProgramIcon.isNull() ? QGuiApplication::windowIcon() : FProgramIcon;
        QImage image = source.pixmap(side, side).toImage();
        // A pixmap can come back in another size than asked, for an icon has no duty to enlarge: a
        // 16 by 16 image for side 32 is stretched to 32 by 32, without regard to proportions. No
        // image at all gives a transparent square.
        if (image.size() != QSize(side, side)) {
            QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
            square.fill(Qt::transparent);
            image = image.isNull() ? square : image.scaled(side, side);
        }
        icon = std::make_unique<TKXBitmapBlock>(image);
    }
    KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(icon->Bitmap()));
    return prDone;
}

uint32_t TKXHostRequestHandler::CreateDockPanel(TKXPlugIn* plugIn, KXNativeUInt data, KXNativeUInt* aResult)
{
    if (FWindows == nullptr || data == 0)
        return prFailed;
    // data is the address of two text pointers in a row, the arguments of CreateDockPanel in that
    // order; they are copied out bytewise, so their alignment does not matter, and a null one
    // becomes an empty text.
    const char16_t* texts[2];
    std::memcpy(texts, reinterpret_cast<const void*>(data), sizeof texts);
    // The panel may outlive this handler (it goes with its plug-in): its reports then reach nobody.
    TKXDockPanelEvents events;
    events.OnResized = [self = QPointer(this)](KXNativeUInt panel, int width, int height) {
        if (self)
            self->NotifyDockResized(panel, width, height);
    };
    events.OnVisibility = [self = QPointer(this)](KXNativeUInt panel, bool visible) {
        if (self)
            self->NotifyDockVisibility(panel, visible);
    };
    const TKXDockPanel panel = FWindows->CreateDockPanel(TextAt(texts[0]), TextAt(texts[1]), std::move(events));
    if (panel.Handle == 0)
        return prFailed;
    // Reached only with a non-zero handle, so the plug-in never adopts a panel that failed to
    // open.
    if (plugIn != nullptr)
        plugIn->AdoptDockPanel(panel.Owner);
    KXSetCell(aResult, panel.Handle);
    return prDone;
}

void TKXHostRequestHandler::NotifyDockResized(KXNativeUInt panel, int width, int height)
{
    if (panel == 0)
        return;
    TKXRect rect{0, 0, width, height}; // the client area, as the panel sees it
    // The cell carries the address of a local rectangle, so a plug-in must copy what it needs
    // before it returns.
    KXNativeUInt cell = reinterpret_cast<KXNativeUInt>(&rect);
    FManager.PlugIns().CallBack(pnDockResized, panel, &cell);
}

void TKXHostRequestHandler::NotifyDockVisibility(KXNativeUInt panel, bool visible)
{
    if (panel == 0)
        return;
    // Visible is sent as all bits set, which reads as -1 in a signed type; hidden is 0.
    KXNativeUInt cell = visible ? ~KXNativeUInt(0) : 0;
    FManager.PlugIns().CallBack(pnDockVisibility, panel, &cell);
}

uint32_t TKXHostRequestHandler::AnswerSelection(KXNativeUInt* aResult)
{
    TDBFieldIDList selected;
    TDBFieldID focused = nullptr;
    // Having no selection is a valid answer, a zero cell with prDone. The database is tested
    // before the hook is called, as the export below cannot do without it.
    if (!OnGetSelection || FManager.DataBase() == nullptr || !OnGetSelection(selected, focused)) {
        KXSetCell(aResult, 0);
        return prDone;
    }
    // Repeated items are dropped and the first of each keeps its place: A, B, A, C becomes A, B,
    // C. The focus is looked up afterwards because its index counts in this shorter list: C is 2
    // there, not 3.
    TDBFieldIDList unique;
    std::unordered_set<TDBFieldID> seen;
    for (TDBFieldID id : selected) {
        if (seen.insert(id).second)
            unique.push_back(id);
    }
    const int focus = std::max(0, IDListIndexOf(unique, focused));
    // The helper stays alive on return, since the plug-in reads its array only after this request
    // is answered.
    TKXExportArrayHelper* helper = TKXExportArrayHelper::Create(*FManager.DataBase(), unique, focus);
    KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(helper->ExportArray()));
    return prDone;
}

void TKXHostRequestHandler::NotifyItemFocused(TDBFieldID focused)
{
    KXNativeUInt cell = 0;
    // The notice still goes out with a zero record, so plug-ins learn that no item is focused.
    if (focused == nullptr || FManager.DataBase() == nullptr) {
        FManager.PlugIns().CallBack(pnItemFocused, 0, &cell);
        return;
    }
    TKXExportDataTools tools(FManager.DataBase(), 0);
    // The record is made for this one notice and disposed of right after it, so a plug-in may not
    // keep the pointer.
    PKXExportData record = tools.NewExportData(focused);
    FManager.PlugIns().CallBack(pnItemFocused, reinterpret_cast<KXNativeUInt>(record), &cell);
    TKXExportDataTools::DisposeData(record);
}
