// A plug-in that sends every request during its init call and logs each answer as
//   "req <code> <data> -> <result>" (with what the cell received where that tells something),
// puts a label on the dock panel it asks for, and logs every notification it gets.
#include "TestLog.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The init function sets both before AskAll runs, because Ask and AskBitmap pass Handler with each
// request and Notify compares against it.
KXNativeUInt Handler = 0;
TKXPluginCallBackProc Host = nullptr;
QPointer<QLabel> PanelLabel;

// Registered for both reading and writing tags. It only supplies an address to hand over: a call
// leaves the record alone and answers 0.
int32_t Tag(PKXExportData)
{
    return 0;
}
int32_t Configure(KXNativeUInt, uint16_t)
{
    return 0;
}
int32_t Propertys(PFilePropertys)
{
    return 0;
}
bool Draw(const char16_t*, TKXBitmap**, uint32_t, uint32_t)
{
    return false;
}
bool Edit(PKXExportArray)
{
    return false;
}

// Handle values can differ from run to run, so only zero or non-zero is told apart and no digits
// are logged.
std::string Hex(KXNativeUInt value)
{
    return value == 0 ? "0" : "set";
}

uint32_t Notify(KXNativeUInt handler, uint32_t code, KXNativeUInt data, KXNativeUInt* cell)
{
    std::string line = "notify " + std::to_string(code);
    if (handler != Handler)
        line += " foreign";
    if (code == pnDockResized && cell != nullptr) {
        TKXRect rect;
        // The cell holds the address of a rectangle, not the rectangle itself. Edges 10 to 210 and
        // 0 to 50 are logged as "200x50".
        std::memcpy(&rect, reinterpret_cast<const void*>(KXGetCell(cell)), sizeof rect);
        line += " " + std::to_string(rect.Right - rect.Left) + "x" + std::to_string(rect.Bottom - rect.Top);
    } else if (code == pnDockVisibility && cell != nullptr) {
        // Only a cell with all bits set counts as visible; a 1, for example, is logged as hidden.
        line += KXGetCell(cell) == ~KXNativeUInt(0) ? " visible" : " hidden";
    } else if (code == pnItemFocused) {
        // Here the record's address comes in data and the cell is not looked at; zero data is
        // logged as " none".
        const auto* record = reinterpret_cast<const TKXExportData*>(data);
        line += record == nullptr ? " none" : " " + Utf8(record->roFilePath) + " handler=" + Hex(record->roHandler);
    }
    TestLog(line);
    return 0;
}

// extra: what to add to the line, asked after the request was answered.
uint32_t Ask(uint32_t code, KXNativeUInt data, KXNativeUInt* cell = nullptr,
             const std::function<std::string()>& extra = {})
{
    // Gives the host a place to write even when the caller passed no cell, so the request never
    // carries a null one.
    KXNativeUInt own = 0;
    const uint32_t result = Host(Handler, code, data, cell != nullptr ? cell : &own);
    // extra runs after the host has answered, so a lambda that captured the cell by reference sees
    // the value left there.
    TestLog("req " + std::to_string(code) + " " + std::to_string(data) + " -> " + std::to_string(result)
            + (extra ? extra() : std::string()));
    return result;
}

// On success logs the bitmap's size, then asks a second time to see whether the same bitmap is
// handed out again. Any answer but prDone, or a cell still at zero, logs whether the cell was
// changed instead.
void AskBitmap(uint32_t code, KXNativeUInt data)
{
    KXNativeUInt cell = 0;
    KXNativeUInt* const where = &cell;
    const uint32_t result = Host(Handler, code, data, where);
    std::string line = "req " + std::to_string(code) + " " + std::to_string(data) + " -> " + std::to_string(result);
    if (result == prDone && cell != 0) {
        const auto* bitmap = reinterpret_cast<const TKXBitmap*>(cell);
        line += " " + std::to_string(bitmap->Width) + "x" + std::to_string(bitmap->Height);
        KXNativeUInt again = 0;
        Host(Handler, code, data, &again);
        line += again == cell ? " same" : " other";
    } else {
        line += cell == 0 ? " untouched" : " touched";
    }
    TestLog(line);
}

void AskAll()
{
    const auto proc = [](auto fn) { return reinterpret_cast<KXNativeUInt>(fn); };
    Ask(hcSetReadTag, proc(&Tag));
    Ask(hcSetWriteTag, proc(&Tag));
    Ask(hcSetConfig, proc(&Configure));
    Ask(hcSetGetProp, proc(&Propertys));
    Ask(hcSetSetProp, proc(&Propertys));
    KXNativeUInt window = 0, alias = 0;
    Ask(hcGetMainWindow, 0, &window, [&] { return window != 0 ? " window" : ""; });
    Ask(hcGetMainWindowAlias, 0, &alias);
    // Needs a non-zero window as well as equal cells; with no window at all the line says "alias
    // differs".
    TestLog(std::string("window ") + (window != 0 && window == alias ? "alias same" : "alias differs"));
    Ask(hcSetExtensions, proc(u"ask,ASK,x"));
    // The same cell carries the block from the first request to the second; 64 is the size in
    // bytes.
    KXNativeUInt block = 0;
    Ask(hcAllocMem, 64, &block);
    Ask(hcFreeMem, 0, &block);
    const char16_t* names[2] = {u"AskerPanel", u"Asker"};
    KXNativeUInt panel = 0;
    Ask(hcCreateDockPanel, reinterpret_cast<KXNativeUInt>(names), &panel);
    if (panel != 0) {
        auto* widget = reinterpret_cast<QWidget*>(panel);
        PanelLabel = new QLabel(QStringLiteral("asker"), widget);
        PanelLabel->setObjectName(QStringLiteral("AskerLabel"));
    }
    // Comes after the panel request, so notifications sent before this point are not logged.
    Ask(hcSetCallBack, proc(&Notify));
    AskBitmap(hcGetImageList, ilToolImages);
    AskBitmap(hcGetImageList, ilTreeImages);
    AskBitmap(hcGetImageList, 2);
    KXNativeUInt nullBlock = 0;
    Ask(hcFreeMem, 0, &nullBlock); // a null block: nothing to free
    AskBitmap(hcGetProgramIcon, piExtraLarge);
    AskBitmap(hcGetProgramIcon, piLarge);
    AskBitmap(hcGetProgramIcon, piSmall);
    AskBitmap(hcGetProgramIcon, 4);
    KXNativeUInt app = 0;
    Ask(hcGetAppHandle, 0, &app, [&] { return app != 0 ? " app" : ""; });
    // Starts at 1 so that " none" shows the host wrote a zero; from a zero start, an untouched
    // cell would look the same.
    KXNativeUInt selection = 1;
    Ask(hcGetSelection, 0, &selection, [&] { return selection == 0 ? " none" : " array"; });
    Ask(hcPausePlayer, 0);
    Ask(hcResumePlayer, 0);
    Ask(hcSetDrawAlbumArt, proc(&Draw));
    Ask(hcSetAlbumArtEdit, proc(&Edit));
    Ask(hcSetName, proc(u"Asker"));
    Ask(hcSetDescription, proc(u"Asks for everything"));
    Ask(0, 0);
    Ask(23, 0);
    Ask(1000, 0);
    // A Handler that is not the one the host gave: refused.
    KXNativeUInt cell = 0;
    TestLog("forged " + std::to_string(Host(Handler + 8, hcSetName, proc(u"Forged"), &cell)));
}

} // namespace

extern "C" uint32_t KXPlugInInitFunction(KXNativeUInt handler, TKXPluginCallBackProc callBack)
{
    Handler = handler;
    Host = callBack;
    AskAll();
    return 1u << ptGeneral;
}
