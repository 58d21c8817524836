#pragma once
// The answers of the main window to the plug-ins' requests (main window and application
// handles, dock panels, image lists, program icons, the active selection, the player's pause),
// and the notifications that follow from them: the least the program's main window needs, as
// one handler that a main window installs as the manager's OnPluginCallBack, or replaces.
//
// Answers: prDone when answered, prFailed for any other code or data value and for a request
// that comes from a thread other than the main thread (the answers touch widgets).
// What the main window supplies: its windows (IKXHostWindows: its handle and the dock
// panels), the two image lists, the active control's selection and the player's pause
// through the hooks below. A hook that is not set answers as if there were nothing: no
// selection (cell 0), no player (nothing to pause).
//
// Thread rules: create, use and destroy on the main thread; the handler outlives neither the
// manager nor the main window.

#include "items/KXIDLists.h"
#include "pluginapi/KXExportHeader.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class IKXHostWindows;
class TKXBitmapBlock;
class TKXPlugIn;
class TKXPlugInManager;

class TKXHostRequestHandler : public QObject
{
public:
    // selected: the active control's selected IDs; focused: its focused item or null. False
    // when the active control shows no catalogue items.
    using TGetSelection = std::function<bool(TDBFieldIDList& selected, TDBFieldID& focused)>;

    // windows: nullptr when there is no main window (its requests then answer 0 or fail).
    TKXHostRequestHandler(TKXPlugInManager& manager, IKXHostWindows* windows);
    ~TKXHostRequestHandler() override;

    // Makes this handler the manager's OnPluginCallBack; done before the plug-ins load.
    void Install();
    uint32_t HandlePluginRequest(TKXPlugInManager* sender, TKXPlugIn* plugIn, uint32_t action, KXNativeUInt data,
                                 KXNativeUInt* aResult);

    // A strip of square images side by side (image i at x = i * height).
    void SetImageList(TKXImageListKind kind, const QImage& strip);
    // The program's icon; without one the application's window icon is used.
    void SetProgramIcon(const QIcon& icon);

    // Broadcasts pnItemFocused with a record of the item (roHandler 0), or 0 for none.
    void NotifyItemFocused(TDBFieldID focused);

    TGetSelection OnGetSelection;
    // itemID: an roItemID (KXExportItemID of the item to be written), or 0 for any item.
    std::function<void(uint32_t itemID)> OnPausePlayer;
    std::function<void()> OnResumePlayer;

private:
    uint32_t CreateDockPanel(TKXPlugIn* plugIn, KXNativeUInt data, KXNativeUInt* aResult);
    uint32_t AnswerSelection(KXNativeUInt* aResult);
    uint32_t AnswerImageList(KXNativeUInt data, KXNativeUInt* aResult);
    uint32_t AnswerProgramIcon(KXNativeUInt data, KXNativeUInt* aResult);
    void NotifyDockResized(KXNativeUInt panel, int width, int height);
    void NotifyDockVisibility(KXNativeUInt panel, bool visible);

    TKXPlugInManager& FManager;
    IKXHostWindows* FWindows;
    std::map<int, std::unique_ptr<TKXBitmapBlock>> FImageLists;
    std::map<int, std::unique_ptr<TKXBitmapBlock>> FProgramIcons;
    QIcon FProgramIcon;
    bool FInstalled = false;
};
