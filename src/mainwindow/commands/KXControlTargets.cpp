/*
 * Finds what a command should act on and describes it. ControlItems and ItemsControlAt lead from a
 * widget to its item interface, and FactsOf condenses that target into plain values.
 * TKXTabStripTarget offers the same interface for a tab strip by forwarding to the list of the tab
 * in FPopUpTab, with that list's whole contents counting as selected.
 */
#include "mainwindow/commands/KXControlTargets.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/list/KXListClipboard.h"
#include "views/tree/ui/KXTreeView.h"

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>

// The control may implement the interface itself or have an adapter among its direct children. The
// children are searched as QObjects because an adapter need not be a widget: TKXTabStripTarget is
// a plain QObject parented to its tab widget. Deeper descendants are not searched, and the first
// adapter found wins.
IKXControlWithDBItems* ControlItems(QWidget* control)
{
    if (!control)
        return nullptr;
    if (auto* items = dynamic_cast<IKXControlWithDBItems*>(control))
        return items;
    for (QObject* child : control->children())
        if (auto* adapter = dynamic_cast<IKXControlWithDBItems*>(child))
            return adapter;
    return nullptr;
}

// Climbs from the widget itself, so the nearest control with items wins over one that encloses it.
// The result is the control, not its adapter; ControlItems gives the interface for it.
QWidget* ItemsControlAt(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->parentWidget())
        if (ControlItems(at))
            return at;
    return nullptr;
}

namespace {

bool PlayListChanged(const TCustomDBPlayList* list)
{
    // A play list with no M3U file name counts as changed even if DiffFromM3U reports no
    // difference.
    return list->DiffFromM3U() || list->M3UFileName().isEmpty();
}

} // namespace

TKXTargetFacts FactsOf(IKXControlWithDBItems* target)
{
    TKXTargetFacts facts;
    // Without a target the facts keep their defaults, so callers may pass the result of
    // ControlItems unchecked.
    if (!target)
        return facts;
    QWidget* control = target->KXControl();
    facts.HasTarget = true;
    facts.Sel = target->GetSelCount();
    facts.Count = target->GetItemsCount();
    facts.CanUndo = target->cbCanUndo();
    facts.CanRedo = target->cbCanRedo();
    facts.CanCopy = target->cbCanCopy();
    facts.CanPaste = target->cbCanPaste();
    facts.CanCrop = target->cbCanCrop();
    const std::vector<TCustomDBPlayList*> playLists = target->SelectedPlayLists();
    facts.SelectedPlayLists = int(playLists.size());
    // One changed play list among those selected is enough to set the flag.
    for (const TCustomDBPlayList* list : playLists)
        facts.SelectedPlayListChanged = facts.SelectedPlayListChanged || PlayListChanged(list);
    // The type-specific facts depend on the widget behind the target. A tab strip returns its
    // QTabWidget, so neither branch runs for it and these facts keep their defaults, although its
    // counts come from a list.
    if (auto* list = qobject_cast<TKXList*>(control)) {
        facts.IsList = true;
        facts.IsEditorList = list->WorkMode() == wmEditor;
        facts.SelectedColumns = list->SelectedColumnCount();
        facts.ListLinkedToTree = list->TreeLink() != nullptr;
    } else if (auto* tree = qobject_cast<TKXTreeView*>(control)) {
        facts.IsTree = true;
        facts.TreePage = tree->Tree().KXPageIndex();
        // A tree may have no document, and a catalogue may have no play lists; in both cases the
        // flag keeps its default.
        if (TCustomKXDocument* document = tree->DataSet())
            if (TDBPlayLists* lists = document->DataBase().PlayLists())
                facts.CatalogueHasChangedPL = lists->HaveChangedPL();
    }
    return facts;
}

TKXTargetFacts FactsOf(QWidget* control)
{
    TKXTargetFacts facts = FactsOf(ControlItems(control));
    // A tree counts as one for its own rules even without items behind it.
    facts.IsTree = facts.IsTree || qobject_cast<TKXTreeView*>(control) != nullptr;
    return facts;
}

// --- TKXTabStripTarget ---

TKXTabStripTarget::TKXTabStripTarget(QTabWidget* tabs, TListOfTab listOfTab)
    : QObject(tabs), FTabs(tabs), FListOfTab(std::move(listOfTab))
{
}

// The list is looked up on each call instead of being kept, since tabs can close or move between
// calls. An index outside the current tabs or an empty callback gives null, and the callback's own
// result may be null too, so each caller checks before using it.
TKXList* TKXTabStripTarget::TargetList() const
{
    if (FPopUpTab < 0 || FPopUpTab >= FTabs->count() || !FListOfTab)
        return nullptr;
    return FListOfTab(FPopUpTab);
}

// The selection is the tab's whole filling, whatever rows are selected in the list; GetSelCount
// equals GetItemsCount for the same reason, so a tab with 40 entries reports 40 selected.
TDBFieldIDList TKXTabStripTarget::GetSelectedItems() const { return AllStoredItems(); }

int TKXTabStripTarget::GetSelCount() const { return GetItemsCount(); }

int TKXTabStripTarget::GetItemsCount() const
{
    const TKXList* list = TargetList();
    return list ? list->GetItemsCount() : 0;
}

TDBFieldIDList TKXTabStripTarget::AllStoredItems() const
{
    const TKXList* list = TargetList();
    return list ? list->AllStoredItems() : TDBFieldIDList();
}

QWidget* TKXTabStripTarget::KXControl() { return FTabs; }

TCustomKXDocument* TKXTabStripTarget::GetDataSet() const
{
    const TKXList* list = TargetList();
    return list ? list->GetDataSet() : nullptr;
}

bool TKXTabStripTarget::cbCanCopy() const { return GetItemsCount() > 0; }
bool TKXTabStripTarget::cbCanPaste() const
{
    const TKXList* list = TargetList();
    return list && list->cbCanPaste();
}

void TKXTabStripTarget::cbCopy()
{
    TKXList* list = TargetList();
    // A list without a catalogue has no catalogue clipboard to fill, so nothing is copied and the
    // system clipboard keeps its contents.
    if (!list || !list->DataBase())
        return;
    // The whole filling, as the tab counts as selected.
    TKXDataBase& db = *list->DataBase();
    const TDBFieldIDList items = list->AllStoredItems();
    // The same items go to the catalogue's own clipboard and, together with their files, to the
    // system clipboard, so the two describe one copy.
    db.ClipBrd()->SetItems(items);
    const QStringList files = UsableListFiles(db, items, false, FTabs->window());
    QApplication::clipboard()->setMimeData(MakeListMimeData(&db, items, files));
}

void TKXTabStripTarget::cbPaste()
{
    if (TKXList* list = TargetList()) {
        list->setCurrentIndex(QModelIndex()); // pasted at the end
        list->cbPaste();
    }
}

// Undo and redo use the history of the list whose tab is in FPopUpTab, which need not be the tab
// in front.
bool TKXTabStripTarget::cbCanUndo() const
{
    const TKXList* list = TargetList();
    return list && list->cbCanUndo();
}

bool TKXTabStripTarget::cbCanRedo() const
{
    const TKXList* list = TargetList();
    return list && list->cbCanRedo();
}

void TKXTabStripTarget::cbUndo()
{
    if (TKXList* list = TargetList())
        list->cbUndo();
}

void TKXTabStripTarget::cbRedo()
{
    if (TKXList* list = TargetList())
        list->cbRedo();
}

std::vector<TCustomDBPlayList*> TKXTabStripTarget::SelectedPlayLists() const
{
    const TKXList* list = TargetList();
    return list ? list->SelectedPlayLists() : std::vector<TCustomDBPlayList*>();
}
