#pragma once
// TMenuHost: the one holder of the popup menus that every catalogue list, tree and the page
// tab strip use, and of the command handlers behind them, which the main window's own menus
// and toolbars call as well. Made by the main window after its main data and kept until the
// window goes.
//
// Every handler takes the item that raised it as sender and starts with the target search:
// from the sender up to its popup or toolbar (IKXControlsActor), then to the control it acts
// on (IKXControlWithDBItems). A control that was closed, or one of another document than the
// actor's, gives no target, and the command does nothing.
//
// Questions go through the question service; destructive ones default to "No", so nothing is
// deleted unless someone answered "Yes". Failed finds and empty sets are told by toasts.
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"
#include "filework/ui/KXFileWorkDocument.h"
#include "mainwindow/commands/KXFileManagerCall.h"
#include "mainwindow/commands/KXMenus.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <unordered_map>

class QTabWidget;
class TCustomDBPlayList;
class TCustomKXDocument;
class TKXDataBase;
class TKXList;
class TKXPlayer;
class TKXTreeView;
class IKXControlWithDBItems;

class TMenuHost : public QObject
{
public:
    using THandler = void (TMenuHost::*)(QObject* sender);

    TMenuHost(TCustomKXDocument& document, QWidget* mainWindow);
    ~TMenuHost() override;

    TCustomKXDocument& Document() const { return FDocument; }
    TKXPlayer* Player = nullptr;
    // What only the main window can do; unset: the items that need them do nothing.
    std::function<void()> AddPage;
    std::function<void(int tab)> CloseTab;
    std::function<void(const QStringList& paths)> StartAddPaths;
    // The user's file manager settings at the time a file is shown; unset: the desktop's.
    std::function<TKXFileManagerSettings()> FileManager;

    // What the file dialogs need of a catalogue: its document's templates and tree pages when
    // it is this host's, and the player to pause around a playing file.
    TKXFileWorkDocument FileWorkFor(TKXDataBase& dataBase) const;

    // --- the target search ---
    IKXControlWithDBItems* QueryKXControlInterface(QObject* sender) const;

    // --- wiring controls to their popups ---
    void AttachList(TKXList* list);
    void AttachTree(TKXTreeView* tree);
    void AttachTabStrip(QTabWidget* tabs, std::function<TKXList*(int tab)> listOfTab);

    // --- the item states ---
    void ListPopUpUpdateItemsState(QObject* sender);
    void UpdateItemsByTag(QMenu* menu, IKXControlWithDBItems* target);

    // --- the popups ---
    TNotificatedPopUp* ListPopUp;
    TNotificatedPopUp* ListEditorPopUp;
    TNotificatedPopUp* TreePopUp;
    TNotificatedPopUp* NPMPopup;
    TNotificatedPopUp* KXListMTTagWriteSub;
    TNotificatedPopUp* ListHeaderPopUpSrc;
    TNotificatedPopUp* ListHeaderPopUp;
    TNotificatedPopUp* ListColSetSelector;

    QAction *tpCloseTab = nullptr, *tpNewTab = nullptr, *KXListLock = nullptr, *tpFullExpand = nullptr,
            *tpFullCollaps = nullptr, *FolderUpdate = nullptr;
    QMenu* tpTabsMenu = nullptr;
    QMenu* lpFindInTreeSubmenu = nullptr;
    QMenu* lpeFindSameInTree = nullptr;
    QMenu* npmFindInTree = nullptr;
    QMenu* lpSendToSubmenu = nullptr;
    QMenu* lpeSendTo = nullptr;
    QMenu* tpSendToSubmenu = nullptr;
    QMenu* npmSendTo = nullptr;
    QMenu* lhpSortSubitem = nullptr;
    QMenu* lhSortSubitem = nullptr;
    QMenu* lpeRegChange = nullptr;
    QMenu* lpeFNToTag = nullptr;

    // --- the command handlers ---
    void _Play(QObject* sender);
    void _PlaySelection(QObject* sender);
    void _EnqueueSelection(QObject* sender);
    void _FindSame(QObject* sender);
    void _FindInTree(QObject* sender);
    void _SendSelTo(QObject* sender);
    void _PlayListUndo(QObject* sender);
    void _PlayListRedo(QObject* sender);
    void _Cut(QObject* sender);
    void _Copy(QObject* sender);
    void _Paste(QObject* sender);
    void _DeleteFromList(QObject* sender);
    void _DeleteFromDrive(QObject* sender);
    void _DeleteFromBase(QObject* sender);
    void _CropSelection(QObject* sender);
    void _SelAll(QObject* sender);
    void _InvertSelection(QObject* sender);
    void _BroviseFolder(QObject* sender);
    void _AlbumArtEdit(QObject* sender);
    void _WriteTag(QObject* sender);
    void _WriteTag_ChangedOnly(QObject* sender);
    void _WriteTag_ChangedOnly_FullControl(QObject* sender);
    void _WriteTag_ChangedOnly_FullDB(QObject* sender);
    void _MoveCopy(QObject* sender);
    void _CopyDlg(QObject* sender);
    void _MoveDlg(QObject* sender);
    void _SelTagReread(QObject* sender);
    void _MarkSelection(QObject* sender);
    void _UnMarkSelection(QObject* sender);
    void _ShowProp(QObject* sender);
    void _FNToTagDialogExec(QObject* sender);
    void _AplyFNToTag(QObject* sender);
    void _ShowWriteTupeDlg(QObject* sender);
    void _DoShowAutoFillDlg(QObject* sender);
    void _DoShowFmtPasteDlg(QObject* sender);
    void _CutStrings(QObject* sender);
    void _ChangeReg(QObject* sender);
    void _DoLeftCrop(QObject* sender);
    void _DoRigtCrop(QObject* sender);
    void _DoSpacesRemove(QObject* sender);
    void _FieldsSwith(QObject* sender);
    void _StrReplace(QObject* sender);
    void _FullExpand(QObject* sender);
    void _FullCollaps(QObject* sender);
    void _UpdateFolder(QObject* sender);
    void _PLSave(QObject* sender);
    void _PLReload(QObject* sender);
    void _PLSaveAll(QObject* sender);
    void _PLReloadAll(QObject* sender);
    void _PlDelete(QObject* sender);
    void tpNewTabClick(QObject* sender);
    void tpCloseTabClick(QObject* sender);
    void _LockList(QObject* sender);
    void TabsMenuItemClick(QObject* sender);
    // --- the header menus and the column-set selector ---
    void ListHeaderPopUpSrcUpdateItemsState(QObject* sender);
    void _ListChangeSort(QObject* sender);
    void _FiltrateSettings(QObject* sender);
    void _DoListColSetSave(QObject* sender);
    void _DoListColSetChange(QObject* sender);
    void _DoViewTypeChange(QObject* sender);
    void ListColSetSelectorPopup(QObject* sender);
    // Rebuilds the selector from the column sets of the document.
    void RebuildColSetSelector(TCustomKXDocument& document);

    // --- submenu builders, shared with the main window ---
    void FillFindInTreeSubmenu(QMenu* submenu, const std::vector<int>& excludedPages, THandler onClick);
    void FillPlayListSubmenu(QMenu* submenu, THandler onClick);
    void FillTagFormatSubmenu(QMenu* submenu, bool clearFirst, THandler onClick);
    void FillFieldSubmenu(QMenu* submenu, bool autoCheck, int groupIndex, THandler onClick);
    void BuildCaseSubmenu(QMenu* submenu, THandler onClick);
    void BuildSendToMenu(QMenu* submenu);
    void BuildTabsMenu(QMenu* submenu, IKXControlWithDBItems* target);

    // A new item of menu: its caption, Breeze icon, shortcut, Tag and handler.
    QAction* AddItem(QMenu* menu, const QString& caption, const QString& icon, const QString& shortcut, int tag,
                     THandler handler, bool bold = false);
    // Runs a handler for sender, showing an error it raises.
    void Run(THandler handler, QObject* sender);

private:
    void BuildListPopUp();
    void BuildListEditorPopUp();
    void BuildTreePopUp();
    void BuildNPMPopup();
    void BuildTagWriteSub(QMenu* menu, const QString& thirdCaption);
    void BuildHeaderPopUps();
    void BuildFindSame(QMenu* menu);
    QMenu* AddSubmenu(QMenu* menu, const QString& caption, const QString& icon, int tag);
    void AddFindAndSend(QMenu* menu, int findInTreeTag, QMenu*& findInTree, QMenu*& sendTo);
    void AddUndoRedo(QMenu* menu, const QString& undo, const QString& redo);
    void AddClipboard(QMenu* menu, bool withCut);
    void AddFileItems(QMenu* menu);
    void AddMarkAndProperties(QMenu* menu);
    TNotificatedPopUp* NewPopUp(const QString& name);
    void ItemPopUpDBNotyfy(QObject* sender, uint32_t reason, void* data1);
    bool IsOwnDocument(const void* data) const;
    void ShowToast(const QString& text, int image) const;
    // A copy of every item of source in destination, submenus copied whole; each copy runs
    // the handler of its original with itself as sender.
    void CopyMenuItems(const QMenu* source, QMenu* destination);
    QWidget* OwnerForm(IKXControlWithDBItems* target) const;
    TKXDataBase* CatalogueOf(IKXControlWithDBItems* target) const;
    TKXList* ListOf(QObject* sender) const;
    // The target's list; nil without a target; raises for a target that is no list.
    TKXList* RequiredList(QObject* sender) const;
    // The operation on the target's list; nothing for any other control.
    template <typename TOp>
    void ForList(QObject* sender, TOp op) const;
    void ForTarget(QObject* sender, void (IKXControlWithDBItems::*op)()) const;
    void MarkSelection(QObject* sender, bool marked);
    using TPlayListFileOp = bool (TCustomDBPlayList::*)(const QString& fileName, void* monitorForm);
    void ForSelectedPlayLists(QObject* sender, TPlayListFileOp op, bool save);
    void ForChangedPlayLists(QObject* sender, TPlayListFileOp op);
    TKXTreeView* TreeOf(QObject* sender) const;
    void ShowTagWriteOf(IKXControlWithDBItems* target, const TDBFieldIDList& items, const QString& emptyToast);
    void StartMoveCopy(QObject* sender, int mode);

    TCustomKXDocument& FDocument;
    QPointer<QWidget> FMainWindow;
    std::unordered_map<const QAction*, THandler> FHandlers;
    std::vector<QPointer<QMenu>> FOwnedPopups;
};

// The question before deleting files from the disc.
QString BuildDeleteQuestion(TKXDataBase& dataBase, const TDBFieldIDList& items);
// The popup (or toolbar) that raised a command, nil when none.
TNotificatedPopUp* RaisingPopUp(QObject* sender);
