// The header menus of the lists and the column-set selector of TMenuHost.
#include "mainwindow/commands/KXMenuHost.h"

#include "browse/KXColumnSets.h"
#include "controls/KXIconTheme.h"
#include "items/KXFields.h"
#include "mainwindow/commands/KXColSetChecks.h"
#include "mainwindow/commands/KXControlTargets.h"
#include "util/KXQuestions.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXFindSettingsDlg.h"
#include "views/list/KXList.h"

#include <QActionGroup>

namespace {

// The fields of the sort and field submenus, in menu order.
const TFields MenuFields[] = {
    fkxTitle, fkxArtist, fkxAlbumArtist, fkxAlbum, fkxGenre, fkxDate, fkxComment, fkxURL, fkxTrack, fkxLang,
    fkxTempo, fkxMod, fkxGenreTree, fkxGenreComment, fkxFullAlbumName, fkxAlbumComment, fkxAlbumLabel,
    fkxAlbumType, fkxArtistComment, fkxArtistLang, fkxArtistImgFolder, fkxArtistSub, fkxArtistSubOld,
    fkxArtistStartDate, fkxArtistSame, fkxArtistAlbums, fkxPublisher, fkxComposer, fkxFileChanelMode, fkxEncoder,
    fkxFileSize, fkxTime, fkxBitRate, fkxSampleRate, fkxFileName, fkxFolder, fkxDriveName, fkxFilePath,
    fkxFileType, fkxFileDate, fkxRotation, fkxRate, fkxPlayCount, fkxAccesCount, fkxSkipCount, fkxLastPlayedTime,
    fkxPlayListEntryCnt, fkxLastChangeListTime, fkxAddedTime, fkxHotPoint, fkxDiscSN, fkxDriveType, fkxState,
    fkxLirics, fkxTrackList, fkxAdditional1, fkxAdditional2, fkxCopyright, fkxCUESheet, fkxBPM, fkxUserFlag,
    fkxHiden, fkxNL, fkxBrokenLink,
};
// Ties the table to its length, so a field added or lost by accident stops the build; the number
// has to change together with the table.
static_assert(std::size(MenuFields) == 64);

// Maps a Tag back to a field. A negative Tag or one above fkxNull becomes fkxNull, so the cast
// never sees a number outside that range.
TFields TagField(const QAction* item)
{
    const int tag = ItemTag(item);
    return tag < 0 || tag > fkxNull ? fkxNull : TFields(tag);
}

// Reads the component straight from the popup that holds the sender, without the document
// comparison of QueryKXControlInterface. Null when the sender sits in no popup or the component is
// not a list.
TKXList* PopupList(QObject* sender)
{
    TNotificatedPopUp* popup = RaisingPopUp(sender);
    return popup ? qobject_cast<TKXList*>(popup->PopupComponent()) : nullptr;
}

// Qt takes a single ampersand in a menu text as the mark of an access key, so a set named A&B is
// passed as A&&B and shows as it was typed.
QString MenuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

} // namespace

void TMenuHost::FillFieldSubmenu(QMenu* submenu, bool autoCheck, int groupIndex, THandler onClick)
{
    auto* group = autoCheck ? new QActionGroup(submenu) : nullptr;
    // Optional exclusivity lets a click on the checked item uncheck it, which a strictly exclusive
    // group refuses.
    if (group)
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (TFields field : MenuFields) {
        QAction* item = AddItem(submenu, FieldCaption(field), {}, {}, StripFieldFlag(field), onClick);
        SetItemGroup(item, groupIndex);
        item->setCheckable(autoCheck);
        if (group)
            group->addAction(item);
    }
}

void TMenuHost::BuildHeaderPopUps()
{
    // One routine fills both header menus. The sort submenu comes back through a reference,
    // because the state update has to tell the two submenus apart later.
    const auto fill = [this](TNotificatedPopUp* popup, QMenu*& sort, bool withSetList) {
        sort = popup->addMenu(ThemeIcon(QStringLiteral("view-sort")), QStringLiteral("Сортировка"));
        FillFieldSubmenu(sort, true, 1, &TMenuHost::_ListChangeSort);
        popup->addSeparator();
        AddItem(popup, QStringLiteral("Параметры фильтрации"), QStringLiteral("view-filter"), {}, 0,
                &TMenuHost::_FiltrateSettings);
        (void)withSetList; // the column editor and the column-set list editor are not offered here
        AddItem(popup, QStringLiteral("Сохранить текущее набор колонок как"), QStringLiteral("document-save-as"), {}, 0,
                &TMenuHost::_DoListColSetSave);
        // Opening the menu and an explicit state update share one handler, so the check marks are
        // fresh either way.
        popup->OnPopup = [this](QObject* sender) { ListHeaderPopUpSrcUpdateItemsState(sender); };
        popup->OnUpdateItemsState = popup->OnPopup;
    };
    fill(ListHeaderPopUpSrc, lhpSortSubitem, true);
    fill(ListHeaderPopUp, lhSortSubitem, false);
}

void TMenuHost::ListHeaderPopUpSrcUpdateItemsState(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    auto* list = target ? qobject_cast<TKXList*>(target->KXControl()) : nullptr;
    TNotificatedPopUp* popup = RaisingPopUp(sender);
    QMenu* sort = popup == ListHeaderPopUp ? lhSortSubitem : lhpSortSubitem;
    if (!list || !sort)
        return;
    // The walk covers all the items instead of checking one, so an old mark also goes when the
    // list's sort field has no item here.
    for (QAction* item : sort->actions())
        item->setChecked(TagField(item) == list->SortField());
}

void TMenuHost::_ListChangeSort(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (auto* list = target ? qobject_cast<TKXList*>(target->KXControl()) : nullptr)
        list->SetSortField(TagField(qobject_cast<QAction*>(sender)));
}

void TMenuHost::_FiltrateSettings(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    if (auto* list = target ? qobject_cast<TKXList*>(target->KXControl()) : nullptr)
        ShowListFilterSettings(list);
}

// Stores the list's present columns under a name in the column sets of the list's document. A
// cancelled question or a blank name saves nothing.
void TMenuHost::_DoListColSetSave(QObject* sender)
{
    IKXControlWithDBItems* target = QueryKXControlInterface(sender);
    auto* list = target ? qobject_cast<TKXList*>(target->KXControl()) : nullptr;
    TKXColSetList* sets = list && list->DataSet() ? list->DataSet()->ColSetList() : nullptr;
    if (!sets)
        return;
    const std::optional<QString> name = Questions().AskText(QStringLiteral("Набор колонок"),
                                                            QStringLiteral("Название набора колонок:"), QString());
    if (!name || name->trimmed().isEmpty())
        return;
    const TKXListColumns columns = list->GetUpdatedFiledSet();
    // The trimmed name is used for the search as well as for adding, so a name typed with outer
    // spaces meets the existing set instead of making a twin.
    const int existing = sets->IndexOf(name->trimmed());
    if (existing < 0) {
        sets->Add(name->trimmed(), columns);
        return;
    }
    // No is the default answer, so an existing set is replaced only on a deliberate Yes.
    if (AskMessage(QStringLiteral("Набор колонок \"%1\" уже существует. Заменить?").arg(name->trimmed()), mtConfirmation,
                   mbYes | mbNo, mbNo) == mrYes)
        sets->UpdateColSet(existing, columns);
}

void TMenuHost::_DoListColSetChange(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    // The name comes from the property and not from the caption, whose ampersands were doubled by
    // MenuText and would not match the stored set.
    if (TKXList* list = PopupList(sender); list && item)
        list->ApplySavedFieldSet(item->property("kxName").toString());
}

void TMenuHost::_DoViewTypeChange(QObject* sender)
{
    if (TKXList* list = PopupList(sender)) {
        // The grouping is set before the view type, so the list enters the album view with its new
        // group field in place.
        list->SetGroupField(TFields(ItemTag(qobject_cast<QAction*>(sender)) & 0xFF));
        list->SetViewType(tvtAlbums);
    }
}

// The checks are worked out at each opening, because the one selector serves whichever list it was
// opened for.
void TMenuHost::ListColSetSelectorPopup(QObject* sender)
{
    if (auto* list = qobject_cast<TKXList*>(ListColSetSelector->PopupComponent()))
        UpdateColSetSelectorChecks(*list, ListColSetSelector);
    (void)sender;
}

// Rebuilds the whole selector: the album views, then the document's column sets, then copies of
// the header menu's items. ListHeaderPopUpSrc has to be filled before the first call, or there is
// nothing to copy.
void TMenuHost::RebuildColSetSelector(TCustomKXDocument& document)
{
    QMenu* menu = ListColSetSelector;
    menu->clear();
    QMenu* albums = menu->addMenu(ThemeIcon(QStringLiteral("view-preview")), QStringLiteral("Эскизы обложек альбомов"));
    SetItemTag(albums->menuAction(), fkxNull);
    SetItemGroup(albums->menuAction(), csgAlbumView);
    const auto grouping = [&](const QString& caption, int field) {
        QAction* item = AddItem(albums, caption, {}, {}, field, &TMenuHost::_DoViewTypeChange);
        SetItemGroup(item, csgGrouping);
        item->setCheckable(true);
    };
    // No grouping is carried as fkxNull in the Tag, in the same place where the other items carry
    // their field.
    grouping(QStringLiteral("Без группировки"), fkxNull);
    for (TFields field : {fkxArtist, fkxGenre, fkxDate, fkxFileType, fkxFolder})
        grouping(FieldCaption(field), field);
    menu->addSeparator();
    if (TKXColSetList* sets = document.ColSetList()) {
        for (int i = 0; i < sets->Count(); ++i) {
            const QString name = sets->GetKXColSetListItem(i).Name;
            QAction* item = AddItem(menu, MenuText(name), QStringLiteral("view-list-details"), {}, 0,
                                    &TMenuHost::_DoListColSetChange);
            item->setProperty("kxName", name);
            SetItemGroup(item, csgColumnSet);
            item->setCheckable(true);
        }
    }
    menu->addSeparator();
    CopyMenuItems(ListHeaderPopUpSrc, menu);
}

// Makes new actions instead of sharing the old ones, so each copy sits in one menu only. Submenus
// are copied by recursion, and the icon, tooltip, check state and group number are carried over by
// hand.
void TMenuHost::CopyMenuItems(const QMenu* source, QMenu* destination)
{
    for (QAction* item : source->actions()) {
        if (item->isSeparator()) {
            destination->addSeparator();
            continue;
        }
        if (item->menu()) {
            QMenu* sub = destination->addMenu(item->icon(), item->text());
            SetItemTag(sub->menuAction(), ItemTag(item));
            CopyMenuItems(item->menu(), sub);
            continue;
        }
        // The command is looked up in FHandlers, so the copy is connected to the same handler; an
        // item without an entry is copied without a command.
        const auto handler = FHandlers.find(item);
        // The shortcut is left empty on purpose of the call's third text, so the same key does not
        // end up on both the source item and its copy.
        QAction* copy = AddItem(destination, item->text(), {}, {}, ItemTag(item),
                                handler == FHandlers.end() ? nullptr : handler->second);
        copy->setIcon(item->icon());
        copy->setToolTip(item->toolTip());
        copy->setCheckable(item->isCheckable());
        copy->setChecked(item->isChecked());
        SetItemGroup(copy, ItemGroup(item));
    }
}
