/*
 * Builds the context menus of lists, trees, tab strips and the now-playing pane, and carries out
 * their commands. A popup is opened for a control and remembers it; a clicked item goes through
 * Run to its handler, which finds the control again from the sender with QueryKXControlInterface.
 * Tags decide which items are enabled or shown, and in submenus filled at run time they also carry
 * an index or a page number. Notifications from the document refill the submenus of tree pages,
 * play lists and column sets, so these have to exist before the first notification is handled.
 */
#include "mainwindow/commands/KXMenuHost.h"

#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "controls/KXIconTheme.h"
#include "controls/NotificationHost.h"
#include "filework/KXExportArrayHelper.h"
#include "filework/KXPlugInManager.h"
#include "filework/ui/AutoFillDlg.h"
#include "filework/ui/FNToTagDialog.h"
#include "filework/ui/MoveCopyDlg.h"
#include "filework/ui/NumeratorDlgEx.h"
#include "filework/ui/StringCutDlg.h"
#include "filework/ui/TagWriteQueryDlg.h"
#include "filework/ui/KXUpdateStarters.h"
#include "filework/ui/WriteTypeDlg.h"
#include "mainwindow/commands/KXControlTargets.h"
#include "mainwindow/commands/KXDiscPaths.h"
#include "mainwindow/commands/KXFileManagerCall.h"
#include "mainwindow/commands/KXListSelectionTools.h"
#include "mainwindow/commands/KXPropertiesDialog.h"
#include "platform/DriveTable.h"
#include "templates/KXTemplates.h"
#include "players/KXPlayer.h"
#include "util/BroxShellUtils.h"
#include "util/KXError.h"
#include "util/KXQuestions.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXListTree.h"
#include "views/tree/ui/KXTreeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <set>

namespace {

const QString NotFoundToast = QStringLiteral("Искомый элемент не найден.");
const QString DeleteCaption = QStringLiteral("Удаление");
const QString NotForControl = QStringLiteral("Невозможно выполнить операцию для данного контрола");
const QString PlayListFilter = QStringLiteral("Списки воспроизведения (*.m3u *.aimppl)");
// Name of the item property that holds a play list's pointer. FillPlayListSubmenu writes it, and
// _SendSelTo compares it with the catalogue's lists before using it.
const char* const PlayListProperty = "kxPlayList";

// Yes, No or Cancel; nobody to ask answers No.
bool AskDeleteYes(const QString& text, const QString& caption = DeleteCaption)
{
    TKXMessage message;
    message.Text = text;
    message.Type = mtConfirmation;
    message.Buttons = mbYes | mbNo | mbCancel;
    // No is the default button, so confirming in haste deletes nothing. Cancel counts as No too,
    // because the answer is compared with mrYes alone.
    message.DefaultButton = mbNo;
    message.Caption = caption;
    return Questions().AskMessage(message) == mrYes;
}

// Accepts both path forms by taking the later of the two separators: D:\Music\a.mp3 gives a.mp3.
// Without a separator the position is -1, and mid(0) returns the whole text.
QString LastPathPart(const QString& path)
{
    const qsizetype at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(at + 1);
}

void Bold(QAction* item)
{
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
}

// The popup's keys on its control: a key the window did not take as one of its own shortcuts
// runs the popup item that carries it, with the item states of that moment.
class TPopupKeys final : public QObject
{
public:
    // The filter is a child of its control and goes away with it. The popup is given as a function
    // and asked for at each key press, because a list answers with a different popup in editor
    // mode.
    TPopupKeys(QWidget* control, std::function<TNotificatedPopUp*()> popupOf)
        : QObject(control), FControl(control), FPopupOf(std::move(popupOf))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FControl || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat is ignored, so holding a key down does not run a command such as deleting
        // over and over.
        if (key->key() == Qt::Key_unknown || key->isAutoRepeat())
            return false;
        TNotificatedPopUp* popup = FPopupOf ? FPopupOf() : nullptr;
        const QKeySequence pressed(key->keyCombination());
        // The first search ignores the item states, so a key that no item carries costs no state
        // update and goes on to the control. Only after a match is the popup refreshed, and the
        // second search then accepts usable items alone.
        if (!popup || !ItemWithKey(popup, pressed, false))
            return false;
        // This has to come before the update: the states are worked out for the popup's component,
        // and the triggered handler finds its target through it as well.
        popup->SetPopupComponent(FControl);
        popup->UpdateItemsState();
        QAction* item = ItemWithKey(popup, pressed, true);
        if (!item)
            return false;
        item->trigger();
        // The key counts as used, so the view does not act on it a second time, as an item view
        // would with its own Ctrl+C.
        return true;
    }

private:
    // The item with the key; usable: only one that is enabled and shown, in enabled submenus.
    static QAction* ItemWithKey(QMenu* menu, const QKeySequence& pressed, bool usable)
    {
        for (QAction* item : menu->actions()) {
            // Skipping an unusable submenu here also skips its whole content, so a key cannot
            // reach a command that the mouse could not reach either.
            if (usable && (!item->isEnabled() || !item->isVisible()))
                continue;
            if (item->menu()) {
                // Submenus are searched in depth at their place in the menu, and the first match
                // wins. The shortcut of a submenu's own item is not compared.
                if (QAction* inside = ItemWithKey(item->menu(), pressed, usable))
                    return inside;
            } else if (!item->shortcut().isEmpty() && item->shortcut() == pressed) {
                return item;
            }
        }
        return nullptr;
    }

    QWidget* FControl;
    std::function<TNotificatedPopUp*()> FPopupOf;
};

} // namespace

// Words the question for deleting files from the drive. One file is named alone; for more, the
// count and at most four names are given. Six files show four names and an ellipsis, exactly four
// show no ellipsis. The caller keeps an empty list away.
QString BuildDeleteQuestion(TKXDataBase& dataBase, const TDBFieldIDList& items)
{
    if (items.size() == 1)
        return QStringLiteral("Вы действительно хотите удалить файл:\n\r%1").arg(LastPathPart(dataBase.FilePath(items[0])));
    QString text = QStringLiteral("Вы действительно хотите удалить\n\rвыбранные файлы (%1 штук)\n\r\n\r").arg(items.size());
    for (size_t i = 0; i < std::min<size_t>(items.size(), 4); ++i)
        text += LastPathPart(dataBase.FilePath(items[i])) + QStringLiteral("\n\r");
    if (items.size() > 4)
        text += QStringLiteral("...");
    return text;
}

// Null when the sender's actor is something other than a popup, for example a toolbar, so callers
// have to check the result.
TNotificatedPopUp* RaisingPopUp(QObject* sender)
{
    return dynamic_cast<TNotificatedPopUp*>(FindControlsActor(sender));
}

// The order of the steps matters: the popups are created, then filled with their fixed items, then
// given handlers, and only then loaded with the document's pages, play lists and column sets. The
// last step writes into submenus that the builders created.
TMenuHost::TMenuHost(TCustomKXDocument& document, QWidget* mainWindow)
    : QObject(mainWindow), FDocument(document), FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("MenuHost"));
    ListPopUp = NewPopUp(QStringLiteral("ListPopUp"));
    ListEditorPopUp = NewPopUp(QStringLiteral("ListEditorPopUp"));
    TreePopUp = NewPopUp(QStringLiteral("TreePopUp"));
    NPMPopup = NewPopUp(QStringLiteral("NPMPopup"));
    KXListMTTagWriteSub = NewPopUp(QStringLiteral("KXListMTTagWriteSub"));
    ListHeaderPopUpSrc = NewPopUp(QStringLiteral("ListHeaderPopUpSrc"));
    ListHeaderPopUp = NewPopUp(QStringLiteral("ListHeaderPopUp"));
    ListColSetSelector = NewPopUp(QStringLiteral("ListColSetSelector"));
    BuildListPopUp();
    BuildListEditorPopUp();
    BuildTreePopUp();
    BuildNPMPopup();
    BuildTagWriteSub(KXListMTTagWriteSub, QStringLiteral("Записать теги во все файлы списка"));
    BuildHeaderPopUps();
    for (TNotificatedPopUp* popup : {ListPopUp, ListEditorPopUp, TreePopUp}) {
        popup->OnPopup = [this](QObject* sender) { ListPopUpUpdateItemsState(sender); };
        popup->OnUpdateItemsState = popup->OnPopup;
    }
    // The now-playing pane's popup is refreshed when it opens, as the other item popups are.
    NPMPopup->OnPopup = [this](QObject* sender) { ListPopUpUpdateItemsState(sender); };
    NPMPopup->OnUpdateItemsState = NPMPopup->OnPopup;
    // The popup arrives as the sender, and ItemPopUpDBNotyfy picks the submenus to rebuild by
    // comparing it with the host's popups.
    for (TNotificatedPopUp* popup : {ListPopUp, ListEditorPopUp, TreePopUp, NPMPopup})
        popup->OnDBNotyfy = [this](QObject* sender, uint32_t reason, void* data1, void*) {
            ItemPopUpDBNotyfy(sender, reason, data1);
        };
    ListColSetSelector->OnPopup = [this](QObject* sender) { ListColSetSelectorPopup(sender); };
    ListColSetSelector->OnDBNotyfy = [this](QObject*, uint32_t reason, void* data1, void*) {
        if (reason != kxnColumnSetsChanged)
            return;
        // Only the own document's type is known behind the untyped argument.
        if (IsOwnDocument(data1))
            RebuildColSetSelector(FDocument);
    };
    // What the document already holds: the broadcasts only tell of later changes.
    ItemPopUpDBNotyfy(ListPopUp, kxnTreePageChanged, &FDocument);
    ItemPopUpDBNotyfy(ListEditorPopUp, kxnTreePageChanged, &FDocument);
    // The first fill takes the same path as a later notification, with a reason that lies inside
    // the range tested for play lists.
    for (TNotificatedPopUp* popup : {ListPopUp, ListEditorPopUp, TreePopUp, NPMPopup})
        ItemPopUpDBNotyfy(popup, kxnPlayListsRead, &FDocument);
    // Has to follow BuildHeaderPopUps, because the selector ends with copies of the items in
    // ListHeaderPopUpSrc.
    RebuildColSetSelector(FDocument);
    // These are static members of TKXList, so one pair of popups serves the lists of the whole
    // program, and a host created later replaces the pair.
    TKXList::ListTagWritePopup = KXListMTTagWriteSub;
    TKXList::ListColSetPopup = ListColSetSelector;
}

TMenuHost::~TMenuHost()
{
    // The static pointers are cleared only while they still name this host's popups; those set by
    // another host stay as they are.
    if (TKXList::ListTagWritePopup == KXListMTTagWriteSub)
        TKXList::ListTagWritePopup = nullptr;
    if (TKXList::ListColSetPopup == ListColSetSelector)
        TKXList::ListColSetPopup = nullptr;
    // Popups the window already freed are gone from the list.
    for (const QPointer<QMenu>& popup : FOwnedPopups)
        delete popup.data();
}

// The main window is the Qt parent, yet the host deletes the popups too. The guarded pointers in
// FOwnedPopups make both orders work: a popup already freed by the window reads as null and is
// skipped.
TNotificatedPopUp* TMenuHost::NewPopUp(const QString& name)
{
    auto* popup = new TNotificatedPopUp(FMainWindow);
    popup->setObjectName(name);
    popup->DataSet = &FDocument;
    FOwnedPopups.emplace_back(popup);
    return popup;
}

// Common maker of the menu items. An empty icon name or shortcut is left off, and a null handler
// gives an item without a command and without an entry in FHandlers.
QAction* TMenuHost::AddItem(QMenu* menu, const QString& caption, const QString& icon, const QString& shortcut, int tag,
                            THandler handler, bool bold)
{
    QAction* item = menu->addAction(caption);
    if (!icon.isEmpty())
        item->setIcon(ThemeIcon(icon));
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    SetItemTag(item, tag);
    if (bold)
        Bold(item);
    if (handler) {
        // The handler is also remembered by item, so CopyMenuItems can give a copy the same
        // command.
        FHandlers[item] = handler;
        connect(item, &QAction::triggered, this, [this, handler, item] { Run(handler, item); });
        // The entry has to go with the item. Submenus are cleared and refilled often, and a new
        // item could get the address of a freed one and so inherit its handler.
        connect(item, &QObject::destroyed, this, [this, item] { FHandlers.erase(item); });
    }
    return item;
}

// Commands start from a Qt signal, and an exception must not travel through Qt's event loop, so
// EKXError and std::exception end here as an error message. RequiredList counts on this to report
// a control that is not a list.
void TMenuHost::Run(THandler handler, QObject* sender)
{
    try {
        (this->*handler)(sender);
    } catch (const EKXError& error) {
        ShowMessage(error.Message(), mtError);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()), mtError);
    }
}

// --- building the item popups ---

void TMenuHost::BuildFindSame(QMenu* menu)
{
    // _FindSame reads these Tags as the field to search by: -3 is the artist, -2 the album and -1
    // the folder. As numbers below 5 they also stay enabled in the popup's Tag pass.
    AddItem(menu, QStringLiteral("Исполнителя"), QStringLiteral("view-media-artist"), {}, -3, &TMenuHost::_FindSame);
    AddItem(menu, QStringLiteral("Альбом"), QStringLiteral("media-optical-audio"), {}, -2, &TMenuHost::_FindSame);
    AddItem(menu, QStringLiteral("Папку"), QStringLiteral("folder"), {}, -1, &TMenuHost::_FindSame);
}

void TMenuHost::BuildTagWriteSub(QMenu* menu, const QString& thirdCaption)
{
    // Tag 3 asks only for a control that shows items, because the changed files are searched among
    // all of its stored items. The other two carry Tag 0 and stay enabled; _WriteTag answers an
    // empty selection with a toast.
    AddItem(menu, QStringLiteral("Записать теги в измененные файлы"), QStringLiteral("document-save"),
            QStringLiteral("F10"), 3, &TMenuHost::_WriteTag_ChangedOnly, true);
    AddItem(menu, QStringLiteral("Записать теги в выделенные файлы"), QStringLiteral("document-save-as"),
            QStringLiteral("Shift+F10"), 0, &TMenuHost::_WriteTag);
    // In spite of the handler's name, this takes every stored item of the control, whether it
    // differs from its tags or not.
    AddItem(menu, thirdCaption, QStringLiteral("document-save-all"), {}, 0,
            &TMenuHost::_WriteTag_ChangedOnly_FullControl);
}

// The four commands work on the selection, so they share Tag 1 and turn grey when nothing is
// selected.
void TMenuHost::AddMarkAndProperties(QMenu* menu)
{
    AddItem(menu, QStringLiteral("Перечитать теги"), QStringLiteral("view-refresh"), QStringLiteral("Shift+Ctrl+R"), 1,
            &TMenuHost::_SelTagReread);
    AddItem(menu, QStringLiteral("Пометить"), QStringLiteral("flag"), {}, 1, &TMenuHost::_MarkSelection);
    AddItem(menu, QStringLiteral("Снять пометку"), QStringLiteral("flag-black"), {}, 1, &TMenuHost::_UnMarkSelection);
    menu->addSeparator();
    AddItem(menu, QStringLiteral("Свойства"), QStringLiteral("document-properties"), {}, 1, &TMenuHost::_ShowProp);
}

QMenu* TMenuHost::AddSubmenu(QMenu* menu, const QString& caption, const QString& icon, int tag)
{
    QMenu* submenu = menu->addMenu(ThemeIcon(icon), caption);
    SetItemTag(submenu->menuAction(), tag);
    return submenu;
}

// The two submenus are handed back through references, because ItemPopUpDBNotyfy fills them later.
// The caller chooses the rule of the tree search: Tag 2 asks for exactly one selected item, and
// Tag 9 also hides the submenu unless the target is a list linked to a tree.
void TMenuHost::AddFindAndSend(QMenu* menu, int findInTreeTag, QMenu*& findInTree, QMenu*& sendTo)
{
    BuildFindSame(AddSubmenu(menu, QStringLiteral("Найти похожее"), QStringLiteral("edit-find"), 2));
    findInTree = AddSubmenu(menu, QStringLiteral("Найти на странице дерева"), QStringLiteral("view-list-tree"), findInTreeTag);
    sendTo = AddSubmenu(menu, QStringLiteral("Отправить"), QStringLiteral("document-send"), 1);
}

// In a popup, Tags 22 and 23 hide the items when there is nothing to undo or redo, instead of
// turning them grey.
void TMenuHost::AddUndoRedo(QMenu* menu, const QString& undo, const QString& redo)
{
    AddItem(menu, undo, QStringLiteral("edit-undo"), QStringLiteral("Ctrl+Z"), 22, &TMenuHost::_PlayListUndo);
    AddItem(menu, redo, QStringLiteral("edit-redo"), QStringLiteral("Shift+Ctrl+Z"), 23, &TMenuHost::_PlayListRedo);
}

// The three items follow different rules: cutting needs CanCrop, copying a selection and pasting
// CanPaste. The tree's popup is built without the cut item.
void TMenuHost::AddClipboard(QMenu* menu, bool withCut)
{
    if (withCut)
        AddItem(menu, QStringLiteral("Вырезать"), QStringLiteral("edit-cut"), QStringLiteral("Ctrl+X"), 26, &TMenuHost::_Cut);
    AddItem(menu, QStringLiteral("Копировать"), QStringLiteral("edit-copy"), QStringLiteral("Ctrl+C"), 24, &TMenuHost::_Copy);
    AddItem(menu, QStringLiteral("Вставить"), QStringLiteral("edit-paste"), QStringLiteral("Ctrl+V"), 25, &TMenuHost::_Paste);
}

void TMenuHost::AddFileItems(QMenu* menu)
{
    AddItem(menu, QStringLiteral("Копировать / переместить файлы"), QStringLiteral("edit-copy-path"), QStringLiteral("F5"),
            1, &TMenuHost::_MoveCopy);
    AddItem(menu, QStringLiteral("Удалить с диска"), QStringLiteral("edit-delete"), QStringLiteral("Shift+Del"), 1,
            &TMenuHost::_DeleteFromDrive);
}

void TMenuHost::BuildListPopUp()
{
    QMenu* m = ListPopUp;
    // Tag 3 and not 1: playing starts from the list's current row, so a list that shows items is
    // enough and nothing has to be selected.
    AddItem(m, QStringLiteral("Воспроизвести"), QStringLiteral("media-playback-start"), QStringLiteral("Return"), 3,
            &TMenuHost::_Play, true);
    AddItem(m, QStringLiteral("Добавить выделенные"), QStringLiteral("list-add"), QStringLiteral("Shift+Return"), 8,
            &TMenuHost::_EnqueueSelection);
    AddItem(m, QStringLiteral("Воспроизвести выделенные"), QStringLiteral("media-playlist-play"), {}, 7,
            &TMenuHost::_PlaySelection);
    m->addSeparator();
    AddFindAndSend(m, 9, lpFindInTreeSubmenu, lpSendToSubmenu);
    m->addSeparator();
    AddUndoRedo(m, QStringLiteral("Отменить правку списка"), QStringLiteral("Вернуть правку списка"));
    AddClipboard(m, true);
    AddItem(m, QStringLiteral("Удалить"), QStringLiteral("list-remove"), QStringLiteral("Del"), 1,
            &TMenuHost::_DeleteFromList);
    m->addSeparator();
    AddItem(m, QStringLiteral("Проводник"), QStringLiteral("system-file-manager"), QStringLiteral("F12"), 2,
            &TMenuHost::_BroviseFolder);
    AddItem(m, QStringLiteral("Обложка альбома"), QStringLiteral("view-preview"), {}, 43, &TMenuHost::_AlbumArtEdit);
    QMenu* write = m->addMenu(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Записать теги"));
    BuildTagWriteSub(write, QStringLiteral("Записать теги во все файлы списка"));
    AddFileItems(m);
    AddMarkAndProperties(m);
}

void TMenuHost::BuildListEditorPopUp()
{
    QMenu* m = ListEditorPopUp;
    // This popup puts playing on Alt+Return. No item of it carries plain Return, so TPopupKeys
    // lets that key through to the list in editor mode.
    AddItem(m, QStringLiteral("Воспроизвести"), QStringLiteral("media-playback-start"), QStringLiteral("Alt+Return"), 3,
            &TMenuHost::_Play, true);
    AddFindAndSend(m, 9, lpeFindSameInTree, lpeSendTo);
    m->addSeparator();
    AddUndoRedo(m, QStringLiteral("Отменить правку списка"), QStringLiteral("Вернуть правку списка"));
    m->addSeparator();
    lpeFNToTag = m->addMenu(ThemeIcon(QStringLiteral("tag")), QStringLiteral("Получить тег используя шаблон"));
    SetItemTag(lpeFNToTag->menuAction(), 1);
    // Filled again at each opening, so the submenu shows the document's templates of that moment.
    // Clearing also removes the fixed first item, which is why it is added here and not once
    // outside.
    connect(lpeFNToTag, &QMenu::aboutToShow, this, [this] {
        lpeFNToTag->clear();
        AddItem(lpeFNToTag, QStringLiteral("Задать шаблон"), QStringLiteral("document-edit"), QStringLiteral("F11"), 0,
                &TMenuHost::_FNToTagDialogExec);
        lpeFNToTag->addSeparator();
        // False keeps the item and separator just added; with true the submenu would be cleared
        // again and lose them.
        FillTagFormatSubmenu(lpeFNToTag, false, &TMenuHost::_AplyFNToTag);
    });
    AddItem(m, QStringLiteral("Автоматически заполнить поля базы"), QStringLiteral("tools-wizard"), {}, 1,
            &TMenuHost::_DoShowAutoFillDlg);
    AddItem(m, QStringLiteral("Найти и заменить"), QStringLiteral("edit-find-replace"), QStringLiteral("Ctrl+R"), 42,
            &TMenuHost::_StrReplace);
    lpeRegChange = m->addMenu(ThemeIcon(QStringLiteral("format-text-uppercase")), QStringLiteral("Изменить написание"));
    SetItemTag(lpeRegChange->menuAction(), 1);
    // This call empties the submenu before filling it, so the separator and the dialog item have
    // to be added afterwards.
    BuildCaseSubmenu(lpeRegChange, &TMenuHost::_ChangeReg);
    lpeRegChange->addSeparator();
    AddItem(lpeRegChange, QStringLiteral("Изменить написание..."), QStringLiteral("format-text-uppercase"),
            QStringLiteral("Shift+F3"), 0, &TMenuHost::_ShowWriteTupeDlg);
    // Tag 38 enables the submenu for a list with a selection, while the quick trimming items
    // inside carry Tag 26 and follow CanCrop.
    QMenu* cut = m->addMenu(ThemeIcon(QStringLiteral("format-remove-node")), QStringLiteral("Обрезать строки"));
    SetItemTag(cut->menuAction(), 38);
    AddItem(cut, QStringLiteral("Удалить символ слева"), QStringLiteral("go-first"), QStringLiteral("Ctrl+."), 26,
            &TMenuHost::_DoLeftCrop);
    AddItem(cut, QStringLiteral("Удалить символ справа"), QStringLiteral("go-last"), QStringLiteral("Ctrl+,"), 26,
            &TMenuHost::_DoRigtCrop);
    AddItem(cut, QStringLiteral("Удалить лишние пробелы"), QStringLiteral("format-justify-fill"),
            QStringLiteral("Ctrl+/"), 26, &TMenuHost::_DoSpacesRemove);
    cut->addSeparator();
    AddItem(cut, QStringLiteral("Обрезать строки..."), QStringLiteral("format-remove-node"), {}, 0,
            &TMenuHost::_CutStrings);
    // Tag 39 needs exactly two selected columns, since the command swaps two fields with each
    // other.
    AddItem(m, QStringLiteral("Поменять поля местами"), QStringLiteral("exchange-positions"), {}, 39,
            &TMenuHost::_FieldsSwith);
    AddItem(m, QStringLiteral("Специальная вставка"), QStringLiteral("edit-paste-in-place"), {}, 1,
            &TMenuHost::_DoShowFmtPasteDlg);
    m->addSeparator();
    AddClipboard(m, true);
    AddItem(m, QStringLiteral("Удалить"), QStringLiteral("edit-clear"), QStringLiteral("Del"), 1,
            &TMenuHost::_DeleteFromList);
    m->addSeparator();
    AddItem(m, QStringLiteral("Обложка альбома"), QStringLiteral("view-preview"), {}, 43, &TMenuHost::_AlbumArtEdit);
    QMenu* write = m->addMenu(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Записать теги"));
    BuildTagWriteSub(write, QStringLiteral("Записать теги во все файлы списка"));
    AddMarkAndProperties(m);
}

// One popup serves both trees and tab strips. The items kept in members suit only one kind of
// target, and ListPopUpUpdateItemsState shows or hides them at each opening. Those made with
// AddItem carry Tag 0, for which the Tag pass never changes the visibility.
void TMenuHost::BuildTreePopUp()
{
    QMenu* m = TreePopUp;
    tpCloseTab = AddItem(m, QStringLiteral("Закрыть закладку"), QStringLiteral("tab-close"), {}, 0,
                         &TMenuHost::tpCloseTabClick);
    tpNewTab = AddItem(m, QStringLiteral("Новая закладка"), QStringLiteral("tab-new"), {}, 0, &TMenuHost::tpNewTabClick);
    tpTabsMenu = m->addMenu(ThemeIcon(QStringLiteral("tab-duplicate")), QStringLiteral("Закладки"));
    KXListLock = AddItem(m, QStringLiteral("Закрепить список"), QStringLiteral("object-locked"), {}, 0,
                         &TMenuHost::_LockList);
    KXListLock->setCheckable(true);
    m->addSeparator();
    // Unlike in the list popups, this plays the selection and has no current row to fall back on,
    // hence Tag 1.
    AddItem(m, QStringLiteral("Воспроизвести"), QStringLiteral("media-playback-start"), QStringLiteral("Alt+Return"), 1,
            &TMenuHost::_PlaySelection, true);
    AddItem(m, QStringLiteral("Добавить"), QStringLiteral("list-add"), QStringLiteral("Shift+Return"), 1,
            &TMenuHost::_EnqueueSelection);
    FolderUpdate = AddItem(m, QStringLiteral("Обновить"), QStringLiteral("view-refresh"), {}, 0, &TMenuHost::_UpdateFolder);
    m->addSeparator();
    // Tags 36, 32 and 33 hide these three items unless the target has play lists selected. Saving
    // is also greyed when none of the selected lists counts as changed.
    AddItem(m, QStringLiteral("Удалить список"), QStringLiteral("list-remove"), {}, 36, &TMenuHost::_PlDelete);
    AddItem(m, QStringLiteral("Сохранить список"), QStringLiteral("document-save"), {}, 32, &TMenuHost::_PLSave);
    AddItem(m, QStringLiteral("Обновить список из файла"), QStringLiteral("document-revert"), {}, 33,
            &TMenuHost::_PLReload);
    AddUndoRedo(m, QStringLiteral("Отменить правку"), QStringLiteral("Вернуть правку"));
    tpFullExpand = AddItem(m, QStringLiteral("Развернуть все ветви"), QStringLiteral("expand-all"), {}, 0,
                           &TMenuHost::_FullExpand);
    tpFullCollaps = AddItem(m, QStringLiteral("Свернуть все ветви"), QStringLiteral("collapse-all"), {}, 0,
                            &TMenuHost::_FullCollaps);
    tpSendToSubmenu = AddSubmenu(m, QStringLiteral("Отправить"), QStringLiteral("document-send"), 1);
    m->addSeparator();
    AddClipboard(m, false);
    AddItem(m, QStringLiteral("Обложка альбома"), QStringLiteral("view-preview"), {}, 43, &TMenuHost::_AlbumArtEdit);
    QMenu* write = m->addMenu(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Записать теги"));
    BuildTagWriteSub(write, QStringLiteral("Записать теги во все файлы дерева"));
    AddFileItems(m);
    // Tags 34 and 35 show this item and the next only on page 1 of a tree, and enable them only
    // while a play list of the catalogue differs from its file.
    AddItem(m, QStringLiteral("Сохранить изменения всех списков"), QStringLiteral("document-save-all"), {}, 34,
            &TMenuHost::_PLSaveAll);
    AddItem(m, QStringLiteral("Обновить все списки из файлов"), QStringLiteral("view-refresh"), {}, 35,
            &TMenuHost::_PLReloadAll);
    AddMarkAndProperties(m);
}

void TMenuHost::BuildNPMPopup()
{
    QMenu* m = NPMPopup;
    // Tag 2 replaces the 9 of the list popups, because rule 9 would hide the tree search for a
    // target that is not a list linked to a tree.
    AddFindAndSend(m, 2, npmFindInTree, npmSendTo);
    // Copying has Tag 0 here, not the 24 of the other popups, so the item stays enabled without a
    // selection. Album art is treated the same way below.
    AddItem(m, QStringLiteral("Копировать"), QStringLiteral("edit-copy"), QStringLiteral("Ctrl+C"), 0, &TMenuHost::_Copy);
    AddItem(m, QStringLiteral("Проводник"), QStringLiteral("system-file-manager"), QStringLiteral("F12"), 2,
            &TMenuHost::_BroviseFolder);
    AddItem(m, QStringLiteral("Обложка альбома"), QStringLiteral("view-preview"), {}, 0, &TMenuHost::_AlbumArtEdit);
    QMenu* write = m->addMenu(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Записать теги"));
    BuildTagWriteSub(write, QStringLiteral("Записать теги во все файлы списка"));
    AddFileItems(m);
    AddMarkAndProperties(m);
}

// --- wiring controls ---

void TMenuHost::AttachList(TKXList* list)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        // Chosen at each opening and not when the list is attached, as the work mode can be
        // different the next time.
        TNotificatedPopUp* popup = list->WorkMode() == wmEditor ? ListEditorPopUp : ListPopUp;
        popup->PopupFor(list, list->viewport()->mapToGlobal(at));
    });
    // The key filter belongs to the list and can outlive this host, so it holds the host by a
    // guarded pointer. The list itself may be captured as a plain pointer, because the filter dies
    // with it.
    QPointer<TMenuHost> self(this);
    new TPopupKeys(list, [self, list]() -> TNotificatedPopUp* {
        if (!self)
            return nullptr;
        return list->WorkMode() == wmEditor ? self->ListEditorPopUp : self->ListPopUp;
    });
    // The header menu knows its list: the list's own opening would not tell it.
    list->HeaderPopUp = nullptr;
    connect(list->header(), &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        ListHeaderPopUpSrc->PopupFor(list, list->header()->mapToGlobal(at));
    });
}

void TMenuHost::AttachTree(TKXTreeView* tree)
{
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Removes whatever was connected to this signal before, so one right click does not open two
    // menus. It has to stay ahead of the connect below, which it would undo as well.
    disconnect(tree, &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        TreePopUp->PopupFor(tree, tree->viewport()->mapToGlobal(at));
    });
    QPointer<TMenuHost> self(this);
    new TPopupKeys(tree, [self]() -> TNotificatedPopUp* { return self ? self->TreePopUp : nullptr; });
}

void TMenuHost::AttachTabStrip(QTabWidget* tabs, std::function<TKXList*(int tab)> listOfTab)
{
    // The tab strip shows no catalogue items itself; this target stands in for it and finds the
    // list of a tab through listOfTab.
    auto* target = new TKXTabStripTarget(tabs, std::move(listOfTab));
    QTabBar* bar = tabs->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar, target, tabs](const QPoint& at) {
        // The tab under the pointer is stored before the menu opens, because the item states and
        // commands read it from the target. Beside the tabs, tabAt gives -1, and the close command
        // then does nothing.
        target->SetPopUpTab(bar->tabAt(at));
        TreePopUp->PopupFor(tabs, bar->mapToGlobal(at));
    });
}

// --- the target search and the item states ---

IKXControlWithDBItems* TMenuHost::QueryKXControlInterface(QObject* sender) const
{
    // Follows the chain from the item to its popup or toolbar, on to the control set there, and
    // then to that control's catalogue interface. A missing link gives null, which the commands
    // treat as nothing to act on.
    IKXControlsActor* actor = FindControlsActor(sender);
    if (!actor)
        return nullptr;
    QWidget* recepient = actor->Recepient();
    IKXControlWithDBItems* target = ControlItems(recepient);
    if (!target)
        return nullptr;
    // A control of another document is refused, so a command does not reach into a foreign
    // catalogue. An actor without a document takes a control of any.
    if (actor->GetDataSet() && actor->GetDataSet() != target->GetDataSet())
        return nullptr;
    return target;
}

void TMenuHost::UpdateItemsByTag(QMenu* menu, IKXControlWithDBItems* target)
{
    const QList<QAction*> items = menu->actions();
    // Without a target it is enough to disable this level: a greyed submenu cannot be opened, and
    // the key search does not enter it.
    if (!target) {
        for (QAction* item : items)
            if (!item->isSeparator())
                item->setEnabled(false);
        return;
    }
    const TKXTargetFacts facts = FactsOf(target);
    for (QAction* item : items) {
        if (item->isSeparator())
            continue;
        // An unset half of the state leaves the item as it is. That is how the visibility set by
        // ListPopUpUpdateItemsState just before this pass survives it.
        const TKXItemState state = PopupItemState(ItemTag(item), facts);
        if (state.Enabled)
            item->setEnabled(*state.Enabled);
        if (state.Visible)
            item->setVisible(*state.Visible);
    }
    // Submenus are handled for a disabled parent too, so their items never keep states that belong
    // to an earlier target.
    for (QAction* item : items)
        if (item->menu())
            UpdateItemsByTag(item->menu(), target);
}

// Runs for the list, editor, tree and now-playing popups alike. The single items it shows or hides
// belong to TreePopUp, so for the other three only the Tag pass at the end has a visible effect.
void TMenuHost::ListPopUpUpdateItemsState(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    QWidget* control = target ? target->KXControl() : nullptr;
    // A list passes the QTreeView cast as well, so it is ruled out by name to leave only real
    // trees.
    const bool tree = qobject_cast<QTreeView*>(control) && !qobject_cast<TKXList*>(control);
    tpFullExpand->setVisible(tree);
    tpFullCollaps->setVisible(tree);
    // A result here means that the popup was opened over a tab strip; trees and lists give null,
    // and the tab items are hidden for them.
    auto* strip = control ? dynamic_cast<TKXTabStripTarget*>(target) : nullptr;
    tpCloseTab->setVisible(strip != nullptr);
    KXListLock->setVisible(strip != nullptr);
    tpNewTab->setVisible(tpCloseTab->isVisible());
    tpTabsMenu->menuAction()->setVisible(tpCloseTab->isVisible());
    // A tab that leads to no list counts as not locked, which also clears a mark left from another
    // tab.
    KXListLock->setChecked(strip && strip->TargetList() && strip->TargetList()->Locked());
    auto* treeView = qobject_cast<TKXTreeView*>(control);
    // The folder update is offered on page 0 of the tree alone.
    FolderUpdate->setVisible(treeView && treeView->Tree().KXPageIndex() == 0);
    // Refilled before the Tag pass, so the new tab items get their states in the same run.
    BuildTabsMenu(tpTabsMenu, target);
    if (auto* popup = RaisingPopUp(sender))
        UpdateItemsByTag(popup, target);
}

// --- notifications ---

void TMenuHost::ItemPopUpDBNotyfy(QObject* sender, uint32_t reason, void* data1)
{
    // Both pointers start as null, and a popup that lacks one of the submenus leaves it so.
    // TreePopUp, for example, has no tree search, and the first test below then skips it.
    QMenu* findInTree = nullptr;
    QMenu* sendTo = nullptr;
    // Pages 1 and 2 are kept out of the tree search of the list and now-playing popups; the editor
    // popup clears this and excludes none.
    std::vector<int> excluded{1, 2};
    if (sender == ListPopUp) {
        findInTree = lpFindInTreeSubmenu;
        sendTo = lpSendToSubmenu;
    } else if (sender == ListEditorPopUp) {
        findInTree = lpeFindSameInTree;
        sendTo = lpeSendTo;
        excluded.clear();
    } else if (sender == NPMPopup) {
        findInTree = npmFindInTree;
        sendTo = npmSendTo;
    } else if (sender == TreePopUp) {
        sendTo = tpSendToSubmenu;
    }
    // The range test relies on the numeric order of the notification constants: moving one changes
    // which events refill the submenu. The document is checked too, because a notification may
    // concern another one.
    if (findInTree && reason >= kxnTreePageDeleted && reason <= kxnTreePagesDestroying && IsOwnDocument(data1))
        FillFindInTreeSubmenu(findInTree, excluded, &TMenuHost::_FindInTree);
    // The sending document is not compared here; the submenu is built from FDocument whoever sent
    // the notification.
    if (sendTo && reason >= kxnPlayListsRead && reason <= kxnPlayListsAttributes)
        BuildSendToMenu(sendTo);
}

bool TMenuHost::IsOwnDocument(const void* data) const
{
    // Senders pass the document as its most derived object or as its catalogue interface.
    return data && (data == dynamic_cast<const void*>(&FDocument) ||
                    data == static_cast<const IKXCatalogueDocument*>(&FDocument));
}

// --- submenu builders ---

void TMenuHost::FillFindInTreeSubmenu(QMenu* submenu, const std::vector<int>& excludedPages, THandler onClick)
{
    submenu->clear();
    TKXTreePagesList& pages = FDocument.TreePagesList();
    const TBaseList visible = pages.VisibleList();
    // Walked from the end, so the menu lists the pages in the reverse of their visible order.
    for (auto page = visible.rbegin(); page != visible.rend(); ++page) {
        if (std::find(excludedPages.begin(), excludedPages.end(), *page) != excludedPages.end())
            continue;
        const PKXTreePagePropertys properties = pages.GetItem(*page);
        if (!properties)
            continue;
        // The page number is negated for the Tag: page 5 travels as -5, which the popup's Tag pass
        // always enables, while a plain 5 or more would be looked up as a rule. _FindInTree turns
        // the sign back.
        AddItem(submenu, properties->Name, QStringLiteral("view-list-tree"), {}, -*page, onClick);
    }
}

// Turns play-list names with backslashes into nested submenus: Rock\Live\1999 becomes the item
// 1999 in the submenu Live inside Rock. On each level the submenus come before the lists, and both
// are sorted without regard to case.
void TMenuHost::FillPlayListSubmenu(QMenu* submenu, THandler onClick)
{
    TDBPlayLists* lists = FDocument.DataBase().PlayLists();
    if (!lists)
        return;
    struct TEntry
    {
        QStringList Parts;
        TCustomDBPlayList* List;
    };
    // Has to be complete before the pointers to its entries are collected below, because a vector
    // that grows moves its elements.
    std::vector<TEntry> entries;
    // Empty parts are dropped, so a leading or doubled backslash makes no submenu without a name.
    for (int i = 0; i < lists->Count(); ++i)
        entries.push_back({lists->GetItem(i)->Name().split(u'\\', Qt::SkipEmptyParts), lists->GetItem(i)});
    const auto byName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // A std::function, since the lambda calls itself. The depth says how many parts of the names
    // the submenus above have already used.
    std::function<void(QMenu*, const std::vector<TEntry*>&, int)> fill = [&](QMenu* menu,
                                                                             const std::vector<TEntry*>& level,
                                                                             int depth) {
        std::vector<QString> groups;
        std::vector<TEntry*> leaves;
        for (TEntry* entry : level) {
            // More parts than this level uses means the entry belongs in a submenu: at depth 0,
            // Rock\Live has two parts and goes into the group Rock, while a list named just Rock
            // becomes an item.
            if (entry->Parts.size() > depth + 1) {
                const QString& group = entry->Parts[depth];
                // Group names that differ only in case share one submenu, which shows the spelling
                // met first. The comparison that collects its entries below has to ignore case in
                // the same way, or some lists would be lost.
                if (std::none_of(groups.begin(), groups.end(),
                                 [&](const QString& g) { return g.compare(group, Qt::CaseInsensitive) == 0; }))
                    groups.push_back(group);
            } else {
                leaves.push_back(entry);
            }
        }
        std::sort(groups.begin(), groups.end(), byName);
        for (const QString& group : groups) {
            QMenu* sub = menu->addMenu(ThemeIcon(QStringLiteral("folder-music")), group);
            std::vector<TEntry*> inside;
            for (TEntry* entry : level)
                if (entry->Parts.size() > depth + 1 && entry->Parts[depth].compare(group, Qt::CaseInsensitive) == 0)
                    inside.push_back(entry);
            fill(sub, inside, depth + 1);
        }
        std::sort(leaves.begin(), leaves.end(),
                  [&](const TEntry* a, const TEntry* b) { return byName(a->List->Name(), b->List->Name()); });
        for (TEntry* entry : leaves) {
            // A name made of backslashes alone has no parts left, so it is shown in full instead
            // of reading the last element of an empty list.
            const QString caption = entry->Parts.isEmpty() ? entry->List->Name() : entry->Parts.last();
            QAction* item = AddItem(menu, caption, QStringLiteral("view-media-playlist"), {}, 0, onClick);
            item->setProperty(PlayListProperty, QVariant::fromValue(static_cast<void*>(entry->List)));
        }
    };
    std::vector<TEntry*> all;
    for (TEntry& entry : entries)
        all.push_back(&entry);
    fill(submenu, all, 0);
}

void TMenuHost::FillTagFormatSubmenu(QMenu* submenu, bool clearFirst, THandler onClick)
{
    if (clearFirst)
        submenu->clear();
    const QStringList templates = FDocument.TagFormatList();
    // The Tag is the index of the template, and _AplyFNToTag uses it to read the template from the
    // document's list again.
    for (int i = 0; i < templates.size(); ++i)
        AddItem(submenu, DescribeTemplate(templates[i]), {}, {}, i, onClick);
}

void TMenuHost::BuildCaseSubmenu(QMenu* submenu, THandler onClick)
{
    submenu->clear();
    // The mode goes into the item's group number, because Tags such as 2 or 3 would be taken for
    // enabling rules. The Tag itself stays 0, and _ChangeReg reads the group.
    const auto add = [&](const QString& caption, int mode, const QString& shortcut) {
        SetItemGroup(AddItem(submenu, caption, {}, shortcut, 0, onClick), mode);
    };
    add(QStringLiteral("ВСЕ ЗАГЛАВНЫЕ"), 2, QStringLiteral("Ctrl+B"));
    add(QStringLiteral("все прописные"), 3, QStringLiteral("Ctrl+U"));
    add(QStringLiteral("Первая буква заглавная"), 4, QStringLiteral("Ctrl+W"));
    add(QStringLiteral("Первая Буква Каждого Слова Заглавная"), 5, QStringLiteral("Ctrl+E"));
    add(QStringLiteral("Преобразование регистра в зависимости от строки"), 6, QStringLiteral("Ctrl+D"));
    submenu->addSeparator();
    add(QStringLiteral("Транслитерация"), 7, QStringLiteral("Shift+Ctrl+T"));
    add(QStringLiteral("Обратная транслитерация"), 8, QStringLiteral("Shift+Ctrl+Y"));
}

void TMenuHost::BuildSendToMenu(QMenu* submenu)
{
    // The desktop has no "Send To" folder of its own: the submenu offers the play lists.
    submenu->clear();
    FillPlayListSubmenu(submenu, &TMenuHost::_SendSelTo);
    // With no play lists the submenu is hidden instead of opening empty. Its own Tag 1 sets only
    // the enabled state, so the Tag pass does not bring it back.
    submenu->menuAction()->setVisible(!submenu->isEmpty());
}

void TMenuHost::BuildTabsMenu(QMenu* submenu, IKXControlWithDBItems* target)
{
    // Emptied before the target is checked, so the tabs of an earlier strip do not stay behind
    // when the popup opens over a tree.
    submenu->clear();
    auto* strip = dynamic_cast<TKXTabStripTarget*>(target);
    if (!strip)
        return;
    QTabWidget* tabs = strip->Tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        // The index is negated to keep the item enabled: tab 7 is stored as -7, whereas a plain 7
        // would fall under the rule that asks for a selection. TabsMenuItemClick negates it again.
        QAction* item = AddItem(submenu, tabs->tabText(i), {}, {}, -i, &TMenuHost::TabsMenuItemClick);
        item->setIcon(tabs->tabIcon(i));
        item->setCheckable(true);
        item->setChecked(i == tabs->currentIndex());
        if (item->isChecked())
            Bold(item);
    }
}

// --- helpers of the handlers ---

void TMenuHost::ShowToast(const QString& text, int image) const { ShowNotification(text, image); }

// Gives the dialogs a parent: the window the control sits in, which need not be the main one, or
// the main window when there is no control.
QWidget* TMenuHost::OwnerForm(IKXControlWithDBItems* target) const
{
    QWidget* control = target ? target->KXControl() : nullptr;
    return control ? control->window() : FMainWindow.data();
}

// Covers a missing target and a missing document in one result, so a handler that has tested this
// pointer may use the target without another check.
TKXDataBase* TMenuHost::CatalogueOf(IKXControlWithDBItems* target) const
{
    TCustomKXDocument* document = target ? target->GetDataSet() : nullptr;
    return document ? &document->DataBase() : nullptr;
}

// A target that is not a list gives null, and the command then ends silently. RequiredList is the
// variant that reports an error.
TKXList* TMenuHost::ListOf(QObject* sender) const
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    return target ? qobject_cast<TKXList*>(target->KXControl()) : nullptr;
}

template <typename TOp>
void TMenuHost::ForList(QObject* sender, TOp op) const
{
    if (TKXList* list = ListOf(sender))
        op(*list);
}

// Undo, redo and the clipboard commands differ only in the method called, so it is passed as a
// member pointer and the target search stays in one place.
void TMenuHost::ForTarget(QObject* sender, void (IKXControlWithDBItems::*op)()) const
{
    if (IKXControlWithDBItems* target = QueryKXControlInterface(sender))
        (target->*op)();
}

TKXTreeView* TMenuHost::TreeOf(QObject* sender) const
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    return target ? qobject_cast<TKXTreeView*>(target->KXControl()) : nullptr;
}

// --- playing and finding ---

void TMenuHost::_Play(QObject* sender)
{
    // A list plays from its current row, whatever is selected; other controls have their selection
    // played.
    if (TKXList* list = ListOf(sender)) {
        list->DoPlayNode(list->currentIndex());
        return;
    }
    _PlaySelection(sender);
}

void TMenuHost::_PlaySelection(QObject* sender)
{
    // Player can be unset, and the command then does nothing, as enqueueing below does.
    if (IKXControlWithDBItems* target = QueryKXControlInterface(sender); target && Player)
        Player->Play(target->GetSelectedItems(), 0, OwnerForm(target));
}

void TMenuHost::_EnqueueSelection(QObject* sender)
{
    if (IKXControlWithDBItems* target = QueryKXControlInterface(sender); target && Player)
        Player->Enqueue(target->GetSelectedItems(), OwnerForm(target));
}

void TMenuHost::_FindSame(QObject* sender)
{
    TKXList* list = ListOf(sender);
    if (!list)
        return;
    const TDBFieldIDList items = list->GetSelectedItems();
    if (items.empty())
        return;
    const int tag = ItemTag(qobject_cast<QAction*>(sender));
    // The default of this chain is the folder, so any Tag other than -3 and -2 searches by it.
    // Only the first selected item is looked for.
    const TFields field = tag == -3 ? fkxArtist : tag == -2 ? fkxAlbum : fkxFolder;
    if (!list->FindSameInDB(items.front(), field))
        ShowToast(NotFoundToast, 0);
}

void TMenuHost::_FindInTree(QObject* sender)
{
    TKXList* list = ListOf(sender);
    // The search goes to the tree that the list is linked to; a list without such a link leaves
    // the command without effect.
    auto* trees = list ? qobject_cast<TKXListTree*>(list->TreeLink()) : nullptr;
    if (!trees)
        return;
    const TDBFieldIDList items = list->GetSelectedItems();
    if (items.empty())
        return;
    const int page = -ItemTag(qobject_cast<QAction*>(sender));
    if (!trees->FindItem(items.front(), page))
        ShowToast(NotFoundToast, 0);
}

void TMenuHost::_SendSelTo(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target || !sender)
        return;
    auto* playList = static_cast<TCustomDBPlayList*>(sender->property(PlayListProperty).value<void*>());
    TDBPlayLists* lists = FDocument.DataBase().PlayLists();
    // Only a play list that still exists in the catalogue takes items.
    bool exists = false;
    // The stored pointer is only compared here, never followed, because the list behind it may
    // have been deleted after the submenu was built.
    for (int i = 0; lists && i < lists->Count(); ++i)
        exists = exists || lists->GetItem(i) == playList;
    if (exists)
        playList->AddList(target->GetSelectedItems(), OwnerForm(target));
}

// --- clipboard and undo ---

void TMenuHost::_PlayListUndo(QObject* sender) { ForTarget(sender, &IKXControlWithDBItems::cbUndo); }

void TMenuHost::_PlayListRedo(QObject* sender) { ForTarget(sender, &IKXControlWithDBItems::cbRedo); }

void TMenuHost::_Cut(QObject* sender) { ForTarget(sender, &IKXControlWithDBItems::cbCut); }

void TMenuHost::_Copy(QObject* sender) { ForTarget(sender, &IKXControlWithDBItems::cbCopy); }

void TMenuHost::_Paste(QObject* sender) { ForTarget(sender, &IKXControlWithDBItems::cbPaste); }

// --- deleting ---

void TMenuHost::_DeleteFromList(QObject* sender)
{
    TKXList* list = ListOf(sender);
    if (!list)
        return;
    // The focus has to be in the list or in one of its children. Otherwise Del pressed in some
    // other field, while the list is still the active control, would remove items from it.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != list && !list->isAncestorOf(focus)))
        return;
    // In editor mode the same command works on the cell selection and leaves here, before any
    // question and without touching the rows.
    if (list->WorkMode() == wmEditor) {
        list->emClearSelection();
        return;
    }
    // Only a play list asks first; other kinds of list go straight to the deletion.
    if (list->ItemType() == kxlkPlayList) {
        if (!AskDeleteYes(QStringLiteral("Вы действительно хотите удалить выделенные композиции из списка воспроизведения?")))
            return;
        // Lets pending events run, such as the repaint under the closed question, before the
        // deletion occupies the main thread.
        QCoreApplication::processEvents();
    }
    list->DeleteSelection(true);
}

void TMenuHost::_DeleteFromDrive(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    if (!db)
        return;
    // The IDs are copied before anything is removed. DeleteSelection below takes the items out of
    // the list, and the drive deletion still needs to know them afterwards.
    const TDBFieldIDList items = target->GetSelectedItems();
    // The test for an empty selection comes first, so nobody is asked about deleting nothing.
    if (items.empty() || !AskDeleteYes(BuildDeleteQuestion(*db, items)))
        return;
    QCoreApplication::processEvents();
    if (auto* list = qobject_cast<TKXList*>(target->KXControl()))
        list->DeleteSelection(false);
    db->DellItemsFromDrive(items, OwnerForm(target));
}

void TMenuHost::_DeleteFromBase(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target)
        return;
    const TDBFieldIDList items = target->GetSelectedItems();
    if (items.empty() ||
        !AskDeleteYes(QStringLiteral("Вы действительно хотите удалить выделенные композиции из базы данных?")))
        return;
    QCoreApplication::processEvents();
    // Follows the order of _DeleteFromDrive: the rows leave the list first, then the copied IDs go
    // on to the catalogue, here to DelItems.
    if (auto* list = qobject_cast<TKXList*>(target->KXControl()))
        list->DeleteSelection(false);
    if (TKXDataBase* db = CatalogueOf(target))
        db->DelItems(items);
}

// --- selection ---

TKXList* TMenuHost::RequiredList(QObject* sender) const
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target)
        return nullptr;
    auto* list = qobject_cast<TKXList*>(target->KXControl());
    // Having no target is quiet and gives null, but a target that is not a list raises an error,
    // which Run shows as a message.
    if (!list)
        throw EKXError(NotForControl);
    return list;
}

void TMenuHost::_CropSelection(QObject* sender)
{
    if (TKXList* list = RequiredList(sender))
        list->CropSelection();
}

void TMenuHost::_SelAll(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (auto* view = target ? qobject_cast<QTreeView*>(target->KXControl()) : nullptr)
        view->selectAll();
}

void TMenuHost::_InvertSelection(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    auto* view = target ? qobject_cast<QTreeView*>(target->KXControl()) : nullptr;
    if (!view || !view->model() || !view->selectionModel())
        return;
    QItemSelection all;
    const int rows = view->model()->rowCount();
    // An empty model has no valid corner indexes for the range built below.
    if (rows == 0)
        return;
    const int lastColumn = std::max(0, view->model()->columnCount() - 1);
    // The range spans the top-level rows over their full width; rows below a parent are not part
    // of it.
    all.select(view->model()->index(0, 0), view->model()->index(rows - 1, lastColumn));
    // Toggling the full range selects what was free and frees what was selected: with rows 1 and 3
    // of four selected, rows 2 and 4 remain.
    view->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// --- files ---

void TMenuHost::_BroviseFolder(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    if (!db)
        return;
    const TDBFieldIDList items = target->GetSelectedItems();
    if (items.empty())
        return;
    TKXMultiQueryParam query;
    query.Data = OwnerForm(target);
    QString path;
    // The path comes back through the third argument. If it stays empty, the command ends without
    // a message.
    db->GetRealFileName(items.front(), query, path, OwnerForm(target));
    if (path.isEmpty())
        return;
    // The existence test needs the path on this machine, while the fallback at the end is given
    // the program's own form, so both are kept.
    const QString host = TDriveTable::Current().ToHostPath(path);
    if (host.isEmpty() || !QFileInfo::exists(host)) {
        TKXMessage message;
        message.Text = QStringLiteral("Файл не найден");
        message.Type = mtWarning;
        message.Caption = QStringLiteral("Ошибка запуска проводника");
        Questions().AskMessage(message);
        // The entry is marked as broken in the catalogue too, so the missing file is recorded and
        // not just reported once.
        db->SetBrokenLink(items.front(), true);
        return;
    }
    const TKXFileManagerCall call = FileManagerCall(FileManager ? FileManager() : TKXFileManagerSettings{}, host);
    // Three cases end at the desktop's file manager: no FileManager callback, settings that name
    // no usable program, and a program that cannot be started, for which startDetached returns
    // false.
    if (call.Program.isEmpty() || !QProcess::startDetached(call.Program, call.Arguments))
        ShowFileInExplorer(path);
}

void TMenuHost::_AlbumArtEdit(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    if (!db)
        return;
    const TDBFieldIDList items = db->UnicList(target->GetSelectedItems());
    if (items.empty())
        return;
    // The position is counted in this list and not in the selection, as the helper receives this
    // list. If the focused item is not in it, the first one is used.
    const auto focused = std::find(items.begin(), items.end(), target->GetFocusedID());
    const int focus = focused == items.end() ? 0 : int(focused - items.begin());
    TKXExportArrayHelper* helper = TKXExportArrayHelper::Create(*db, items, focus);
    // Finish is called here only when EditAlbumArt returns false; after true the helper is left
    // alone, and finishing it here as well would end it too early.
    if (!target->GetDataSet()->PluginManager().FileSupport().EditAlbumArt(helper->ExportArray()))
        helper->Finish();
}

// Common end of the commands that gather their own files: an empty set brings the caller's toast
// and no dialog.
void TMenuHost::ShowTagWriteOf(IKXControlWithDBItems* target, const TDBFieldIDList& items, const QString& emptyToast)
{
    if (items.empty()) {
        ShowToast(emptyToast, 0);
        return;
    }
    ShowTagWriteQuery(target ? target->GetDataSet() : &FDocument, items, tqWrite);
}

void TMenuHost::_WriteTag(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target)
        return;
    if (target->GetSelCount() < 1) {
        ShowToast(QStringLiteral("Нет выделенных файлов"), 0);
        return;
    }
    ShowTagWriteQuery(target->GetDataSet(), target->GetSelectedItems(), tqWrite);
}

void TMenuHost::_WriteTag_ChangedOnly(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    // Starts from everything the control stores, not from the selection, and keeps what
    // UnicList_DiffFromTag returns.
    if (TKXDataBase* db = CatalogueOf(target))
        ShowTagWriteOf(target, db->UnicList_DiffFromTag(target->AllStoredItems()),
                       QStringLiteral("Нет файлов для которых требуется перезапись тегов."));
}

void TMenuHost::_WriteTag_ChangedOnly_FullControl(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (TKXDataBase* db = CatalogueOf(target))
        ShowTagWriteOf(target, db->UnicList(target->AllStoredItems()),
                       QStringLiteral("Нет файлов для которых требуется перезапись тегов."));
}

void TMenuHost::_WriteTag_ChangedOnly_FullDB(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    // The target only tells which catalogue is meant; the items come from the whole catalogue and
    // not from the control.
    if (TKXDataBase* db = CatalogueOf(target))
        ShowTagWriteOf(target, db->UnicList_DiffFromTag(db->AllItem()),
                       QStringLiteral("В базе данных нет файлов для которых требуется перезапись тегов."));
}

TKXFileWorkDocument TMenuHost::FileWorkFor(TKXDataBase& dataBase) const
{
    TKXFileWorkDocument work;
    work.DataBase = &dataBase;
    work.Player = Player;
    // The document and its rename patterns are added only when the catalogue is the host's own.
    // For another catalogue they stay at their defaults, since FDocument's patterns do not belong
    // to it.
    if (&dataBase == &FDocument.DataBase()) {
        work.Document = &FDocument;
        work.RenamePaterns = &FDocument.RenamePaterns();
    }
    return work;
}

// The copy, move and combined commands differ only in the dialog's mode. The file-work record is
// built for the target's catalogue, which need not be FDocument's.
void TMenuHost::StartMoveCopy(QObject* sender, int mode)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    if (!db)
        return;
    ShowMoveCopyDialog(FileWorkFor(*db), target->GetSelectedItems(), TCopyMoveDialogMode(mode), OwnerForm(target));
}

void TMenuHost::_MoveCopy(QObject* sender) { StartMoveCopy(sender, kxCopyMove); }
void TMenuHost::_CopyDlg(QObject* sender) { StartMoveCopy(sender, kxCopyDlg); }
void TMenuHost::_MoveDlg(QObject* sender) { StartMoveCopy(sender, kxMoveDlg); }

void TMenuHost::_SelTagReread(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target)
        return;
    // An empty set would mean the whole catalogue to the tag-read run.
    const TDBFieldIDList items = target->GetSelectedItems();
    if (!items.empty())
        StartTagRead(target->GetDataSet(), items);
}

void TMenuHost::MarkSelection(QObject* sender, bool marked)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    const TDBFieldIDList items = target ? target->GetSelectedItems() : TDBFieldIDList();
    // The mark is an ordinary catalogue field, written as the text 1 or 0 for the whole selection
    // in one call.
    if (db && !items.empty())
        db->ChangeFieldValueInList(fkxUserFlag, items, marked ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMenuHost::_MarkSelection(QObject* sender) { MarkSelection(sender, true); }
void TMenuHost::_UnMarkSelection(QObject* sender) { MarkSelection(sender, false); }

void TMenuHost::_ShowProp(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target || !target->GetDataSet())
        return;
    QString caption = QStringLiteral("Выделение");
    QWidget* control = target->KXControl();
    if (auto* list = qobject_cast<TKXList*>(control)) {
        // The list's title describes the items only when all of them are selected: 5 of 5 give the
        // title, 3 of 5 keep the general caption.
        if (list->GetSelCount() == list->GetItemsCount() && !list->Title().isEmpty())
            caption = list->Title();
    } else if (auto* strip = dynamic_cast<TKXTabStripTarget*>(target)) {
        // The caption comes from the tab that was clicked, which need not be the current one;
        // without a clicked tab the general caption stays.
        if (strip->PopUpTab() >= 0)
            caption = strip->Tabs()->tabText(strip->PopUpTab());
    }
    ShowItemProperties(*target->GetDataSet(), target->GetSelectedItems(), caption, OwnerForm(target));
}

// --- editor-mode commands of the list ---

void TMenuHost::_FNToTagDialogExec(QObject* sender)
{
    // The dialog is opened with show() and this handler returns at once, so the list can be gone
    // by the time the dialog is accepted. The guarded pointer is tested again there.
    QPointer<TKXList> list = ListOf(sender);
    if (!list)
        return;
    auto* dialog = new TFNToTagDialog(fnfTagEditor, FDocument.TagFormatList(), list->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [dialog, list] {
        // The index points into the dialog's working copy and not into the document's templates,
        // so the template is read from there. An index out of range means there is nothing to
        // apply.
        const int chosen = dialog->Outcome(true);
        if (!list || chosen < 0 || chosen >= dialog->WorkingCopy().size())
            return;
        if (!list->DoFnToTag(dialog->WorkingCopy()[chosen], dialog->SelectedField(),
                             dialog->SelColumnsCheck()->isChecked(), dialog->RemoveSpacesCheck()->isChecked()))
            ShowNotification(QStringLiteral("Во время операции произошли ошибки."), 1);
    });
    dialog->show();
}

void TMenuHost::_AplyFNToTag(QObject* sender)
{
    TKXList* list = ListOf(sender);
    if (!list)
        return;
    const QStringList templates = FDocument.TagFormatList();
    const int index = ItemTag(qobject_cast<QAction*>(sender));
    // The index dates from the moment the submenu was filled, and the document may hold fewer
    // templates now.
    if (index < 0 || index >= templates.size())
        return;
    // Applies the template at once, without the dialog. The field and the two flags that the
    // dialog would ask for are fixed: the file path as source, selected columns on and removal of
    // spaces off.
    if (!list->DoFnToTag(templates[index], fkxFilePath, true, false))
        ShowToast(QStringLiteral("Во время операции произошли ошибки."), 1);
}

void TMenuHost::_ShowWriteTupeDlg(QObject* sender)
{
    // The handler only opens the dialog. Its later calls come back to this same list through the
    // adapter, as they do for the three dialogs below.
    ForList(sender, [](TKXList& list) { ShowWriteTypeDlg(TKXListSelectionTools::Of(list)); });
}

void TMenuHost::_DoShowAutoFillDlg(QObject* sender)
{
    ForList(sender, [](TKXList& list) { ShowAutoFillDlg(TKXListSelectionTools::Of(list)); });
}

void TMenuHost::_DoShowFmtPasteDlg(QObject* sender)
{
    ForList(sender, [](TKXList& list) { ShowNumeratorDlg(TKXListSelectionTools::Of(list)); });
}

void TMenuHost::_CutStrings(QObject* sender)
{
    ForList(sender, [](TKXList& list) { ShowStringCutDlg(TKXListSelectionTools::Of(list)); });
}

void TMenuHost::_ChangeReg(QObject* sender)
{
    TKXList* list = RequiredList(sender);
    if (!list)
        return;
    // The accepted range matches the group numbers set in BuildCaseSubmenu, so an item without one
    // changes nothing. The mode is wrapped in a list because the operation takes a series of
    // modes.
    const int mode = ItemGroup(qobject_cast<QAction*>(sender));
    if (mode >= 2 && mode <= 8)
        list->ProcessStringInSelection({uint8_t(mode)});
}

void TMenuHost::_DoLeftCrop(QObject* sender)
{
    // The arguments are the characters to cut on the left, those to cut on the right, and whether
    // to trim; here one character goes from the left and no spaces are trimmed.
    ForList(sender, [](TKXList& list) { list.StringCut(1, 0, false); });
}

void TMenuHost::_DoRigtCrop(QObject* sender)
{
    ForList(sender, [](TKXList& list) { list.StringCut(0, 1, false); });
}

void TMenuHost::_DoSpacesRemove(QObject* sender)
{
    // Cuts nothing at either end and asks for the trimming alone.
    ForList(sender, [](TKXList& list) { list.StringCut(0, 0, true); });
}

void TMenuHost::_FieldsSwith(QObject* sender)
{
    ForList(sender, [](TKXList& list) { list.SwithFields(); });
}

void TMenuHost::_StrReplace(QObject* sender)
{
    ForList(sender, [](TKXList& list) { list.DoFindReplace(); });
}

// --- trees and play lists ---

void TMenuHost::_FullExpand(QObject* sender)
{
    if (TKXTreeView* tree = TreeOf(sender))
        tree->expandAll();
}

void TMenuHost::_FullCollaps(QObject* sender)
{
    if (TKXTreeView* tree = TreeOf(sender))
        tree->collapseAll();
}

void TMenuHost::_UpdateFolder(QObject* sender)
{
    TKXTreeView* tree = TreeOf(sender);
    if (!tree || !tree->selectionModel())
        return;
    // A set, so several selected nodes that lead to the same folder cause one reading of it; it
    // also puts the paths in order.
    std::set<QString> sorted;
    TKXMultiQueryParam query;
    query.Data = tree->window();
    TKXDataBase& db = tree->DataSet()->DataBase();
    for (const QModelIndex& row : tree->selectionModel()->selectedRows())
        if (const TKXTreeNode* node = tree->NodeAt(row)) {
            const QString path = MapDiscPathToDrive(tree->GetNodeFilePath(node), db, tree->window(), query);
            // A node whose path cannot be mapped is skipped, and the others are still updated.
            if (!path.isEmpty())
                sorted.insert(path);
        }
    if (sorted.empty())
        return;
    QStringList paths;
    for (const QString& path : sorted)
        paths << path;
    // When the StartAddPaths callback is set, it takes over the whole run; otherwise the paths are
    // added directly to the tree's document.
    if (StartAddPaths)
        StartAddPaths(paths);
    else
        StartAddFiles(tree->DataSet(), paths, QString(), 0);
}

namespace {

QString ChoosePlayListFile(bool save)
{
    TKXFileQuery query;
    query.Caption = save ? QStringLiteral("Сохранить список воспроизведения") : QStringLiteral("Открыть список воспроизведения");
    query.Filter = save ? QStringLiteral("Списки воспроизведения (*.m3u *.aimppl)")
                        : QStringLiteral("Списки воспроизведения (*.m3u)");
    query.Save = save;
    const QStringList chosen = Questions().ChooseFiles(query);
    if (chosen.isEmpty())
        return {};
    QString name = chosen.front();
    // The extension is added only when saving under a name without one: Mix becomes Mix.m3u, while
    // Mix.aimppl stays as typed. An empty result of this function means the dialog was cancelled.
    if (save && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".m3u");
    return name;
}

} // namespace

void TMenuHost::ForSelectedPlayLists(QObject* sender, TPlayListFileOp op, bool save)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (!target)
        return;
    for (TCustomDBPlayList* list : target->SelectedPlayLists()) {
        // A list linked to no file asks for one.
        const QString name = list->M3UFileName().isEmpty() ? ChoosePlayListFile(save) : QString();
        // An empty name has two meanings here. For a list linked to a file it is normal and is
        // passed on; for an unlinked list it means the dialog was cancelled, and only that list is
        // skipped.
        if (list->M3UFileName().isEmpty() && name.isEmpty())
            continue;
        (list->*op)(name, OwnerForm(target));
    }
}

void TMenuHost::ForChangedPlayLists(QObject* sender, TPlayListFileOp op)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    // The target serves only to find the catalogue: its changed play lists are handled whether
    // they are selected or not, and no file is asked for.
    TDBPlayLists* lists = db ? db->PlayLists() : nullptr;
    for (int i = 0; lists && i < lists->Count(); ++i)
        if (lists->GetItem(i)->DiffFromM3U())
            (lists->GetItem(i)->*op)(QString(), OwnerForm(target));
}

// Saving and reloading have the same signature, so one loop serves both; the last argument picks
// the save or the open dialog for lists without a file.
void TMenuHost::_PLSave(QObject* sender) { ForSelectedPlayLists(sender, &TCustomDBPlayList::SaveAsM3U, true); }
void TMenuHost::_PLReload(QObject* sender) { ForSelectedPlayLists(sender, &TCustomDBPlayList::UpdateFromFile, false); }
void TMenuHost::_PLSaveAll(QObject* sender) { ForChangedPlayLists(sender, &TCustomDBPlayList::SaveAsM3U); }
void TMenuHost::_PLReloadAll(QObject* sender) { ForChangedPlayLists(sender, &TCustomDBPlayList::UpdateFromFile); }

void TMenuHost::_PlDelete(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    TKXDataBase* db = CatalogueOf(target);
    if (!db || !db->PlayLists())
        return;
    // Held in a local copy, because deleting the lists can change what the control reports as
    // selected.
    const std::vector<TCustomDBPlayList*> selected = target->SelectedPlayLists();
    if (!AskDeleteYes(QStringLiteral("Вы действительно желаете удалить выделенные списки воспроизведения?"),
                      QStringLiteral("Удаление списков воспроизведения")) ||
        selected.empty())
        return;
    TDBPlayLists& lists = *db->PlayLists();
    // Each BeginUpdate needs its EndUpdate, even when a deletion fails. The catch closes the
    // update and passes the exception on, so Run can still report it.
    lists.BeginUpdate();
    try {
        for (TCustomDBPlayList* list : selected)
            lists.DeleteList(list);
    } catch (...) {
        lists.EndUpdate();
        throw;
    }
    lists.EndUpdate();
}

// --- page tabs ---

void TMenuHost::tpNewTabClick(QObject*)
{
    // AddPage, like CloseTab below, is a callback supplied from outside; while it is unset, the
    // item has no effect.
    if (AddPage)
        AddPage();
}

void TMenuHost::tpCloseTabClick(QObject* sender)
{
    auto* strip = dynamic_cast<TKXTabStripTarget*>(QueryKXControlInterface(sender));
    // Closes the tab that was under the pointer, not the current one; -1 means the click was
    // beside the tabs.
    if (strip && strip->PopUpTab() >= 0 && CloseTab)
        CloseTab(strip->PopUpTab());
}

void TMenuHost::_LockList(QObject* sender)
{
    auto* strip = dynamic_cast<TKXTabStripTarget*>(QueryKXControlInterface(sender));
    TKXList* list = strip ? strip->TargetList() : nullptr;
    if (!list)
        return;
    // The new state is derived from the list and not from the item's check mark, which the click
    // has already toggled. The mark is set from the list again at the next opening, and the tab's
    // icon follows here.
    list->SetLocked(!list->Locked());
    strip->Tabs()->setTabIcon(strip->PopUpTab(), ThemeIcon(list->Locked() ? QStringLiteral("object-locked")
                                                                            : QStringLiteral("view-media-playlist")));
}

void TMenuHost::TabsMenuItemClick(QObject* sender)
{
    auto* strip = dynamic_cast<TKXTabStripTarget*>(QueryKXControlInterface(sender));
    const int index = -ItemTag(qobject_cast<QAction*>(sender));
    // The range is checked because the number of tabs may have changed after the submenu was
    // built.
    if (strip && index >= 0 && index < strip->Tabs()->count())
        strip->Tabs()->setCurrentIndex(index);
}
