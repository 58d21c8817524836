#include "filework/KXHostRequestHandler.h"

#include "filework/KXBitmapBlock.h"
#include "filework/KXExportArrayHelper.h"
#include "filework/KXExportDataTools.h"
#include "filework/KXPlugIn.h"
#include "filework/KXPlugInManager.h"
#include "util/LogFile.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

#include <cstring>
#include <unordered_set>

namespace {

const char ViewMenuTitle[] = "Вид";
const int DockWidth = 500, DockHeight = 600;

bool OnMainThread()
{
    return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString TextAt(const char16_t* text)
{
    return text == nullptr ? QString() : QString::fromUtf16(text);
}

QMenu* ViewMenu(QMainWindow& window)
{
    const QString title = QString::fromUtf8(ViewMenuTitle);
    for (QAction* action : window.menuBar()->actions()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (action->menu() != nullptr && text == title)
            return action->menu();
    }
    return window.menuBar()->addMenu(title);
}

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

TKXHostRequestHandler::TKXHostRequestHandler(TKXPlugInManager& manager, QMainWindow* mainWindow)
    : FManager(manager), FMainWindow(mainWindow)
{
    SetImageList(ilToolImages, QImage());
    SetImageList(ilTreeImages, QImage());
}

TKXHostRequestHandler::~TKXHostRequestHandler()
{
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

void TKXHostRequestHandler::SetImageList(TKXImageListKind kind, const QImage& strip)
{
    // An empty list still has the height of its images.
    FImageLists[kind] = strip.isNull() ? std::make_unique<TKXBitmapBlock>(0, 16) : std::make_unique<TKXBitmapBlock>(strip);
}

void TKXHostRequestHandler::SetProgramIcon(const QIcon& icon)
{
    FProgramIcon = icon;
    FProgramIcons.clear();
}

uint32_t TKXHostRequestHandler::HandlePluginRequest(TKXPlugInManager*, TKXPlugIn* plugIn, uint32_t action,
                                                    KXNativeUInt data, KXNativeUInt* aResult)
{
    if (!OnMainThread()) {
        LogTrace(QStringLiteral("HandlePluginRequest: запрос %1 не из главного потока отклонён").arg(action));
        return prFailed;
    }
    const bool needsCell = action != hcPausePlayer && action != hcResumePlayer;
    if (needsCell && aResult == nullptr)
        return prFailed;
    switch (action) {
    case hcGetMainWindow:
    case hcGetMainWindowAlias:
        KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(static_cast<QWidget*>(FMainWindow.data())));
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
    std::unique_ptr<TKXBitmapBlock>& icon = FProgramIcons[side];
    if (!icon) {
        const QIcon source = FProgramIcon.isNull() ? QApplication::windowIcon() : FProgramIcon;
        QImage image = source.pixmap(side, side).toImage();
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
    if (FMainWindow == nullptr || data == 0)
        return prFailed;
    const char16_t* texts[2];
    std::memcpy(texts, reinterpret_cast<const void*>(data), sizeof texts);
    auto* dock = new QDockWidget(TextAt(texts[1]), FMainWindow);
    dock->setObjectName(TextAt(texts[0]));
    auto* panel = new QWidget(dock);
    dock->setWidget(panel);
    FMainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    FMainWindow->resizeDocks({dock}, {DockWidth}, Qt::Horizontal);
    FMainWindow->resizeDocks({dock}, {DockHeight}, Qt::Vertical);
    ViewMenu(*FMainWindow)->addAction(dock->toggleViewAction());
    panel->installEventFilter(this);
    dock->installEventFilter(this);
    dock->show();
    if (plugIn != nullptr)
        plugIn->AdoptDockPanel(dock);
    KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(panel));
    return prDone;
}

bool TKXHostRequestHandler::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (auto* dock = qobject_cast<QDockWidget*>(watched)) {
        if (type == QEvent::Show || type == QEvent::Hide)
            NotifyDockVisibility(dock->widget());
    } else if (type == QEvent::Resize) {
        NotifyDockResized(qobject_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

void TKXHostRequestHandler::NotifyDockResized(QWidget* panel)
{
    if (panel == nullptr)
        return;
    TKXRect rect{0, 0, panel->width(), panel->height()}; // the client area, as the panel sees it
    KXNativeUInt cell = reinterpret_cast<KXNativeUInt>(&rect);
    FManager.PlugIns().CallBack(pnDockResized, reinterpret_cast<KXNativeUInt>(panel), &cell);
}

void TKXHostRequestHandler::NotifyDockVisibility(QWidget* panel)
{
    if (panel == nullptr)
        return;
    const QWidget* dock = panel->parentWidget();
    const bool visible = panel->isVisible() && dock != nullptr && dock->isVisible();
    KXNativeUInt cell = visible ? ~KXNativeUInt(0) : 0;
    FManager.PlugIns().CallBack(pnDockVisibility, reinterpret_cast<KXNativeUInt>(panel), &cell);
}

uint32_t TKXHostRequestHandler::AnswerSelection(KXNativeUInt* aResult)
{
    TDBFieldIDList selected;
    TDBFieldID focused = nullptr;
    if (!OnGetSelection || FManager.DataBase() == nullptr || !OnGetSelection(selected, focused)) {
        KXSetCell(aResult, 0);
        return prDone;
    }
    TDBFieldIDList unique;
    std::unordered_set<TDBFieldID> seen;
    for (TDBFieldID id : selected) {
        if (seen.insert(id).second)
            unique.push_back(id);
    }
    const int focus = std::max(0, IDListIndexOf(unique, focused));
    TKXExportArrayHelper* helper = TKXExportArrayHelper::Create(*FManager.DataBase(), unique, focus);
    KXSetCell(aResult, reinterpret_cast<KXNativeUInt>(helper->ExportArray()));
    return prDone;
}

void TKXHostRequestHandler::NotifyItemFocused(TDBFieldID focused)
{
    KXNativeUInt cell = 0;
    if (focused == nullptr || FManager.DataBase() == nullptr) {
        FManager.PlugIns().CallBack(pnItemFocused, 0, &cell);
        return;
    }
    TKXExportDataTools tools(FManager.DataBase(), 0);
    PKXExportData record = tools.NewExportData(focused);
    FManager.PlugIns().CallBack(pnItemFocused, reinterpret_cast<KXNativeUInt>(record), &cell);
    TKXExportDataTools::DisposeData(record);
}
