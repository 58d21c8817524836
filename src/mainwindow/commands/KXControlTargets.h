#pragma once
// How a command reaches the catalogue items of a control. Lists and trees answer for
// themselves; the page tab strip gets a small adapter, a child object of the strip, that answers
// in its place. ControlItems finds either; FactsOf reads what the item-state passes need.
//
// The tab strip counts as a whole: the list behind the tab under the popup (its popup tab) is
// the target, everything in it counts as selected.
//
// Thread rules: main thread only.

#include "mainwindow/commands/KXItemStateRules.h"
#include "views/list/KXControlWithDBItems.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTabWidget;
class TKXList;

// The items of a control, nil when it shows none.
IKXControlWithDBItems* ControlItems(QWidget* control);
// The nearest control that shows items, from widget up through its parents.
QWidget* ItemsControlAt(QWidget* widget);
TKXTargetFacts FactsOf(IKXControlWithDBItems* target);
TKXTargetFacts FactsOf(QWidget* control);

class TKXTabStripTarget final : public QObject, public IKXControlWithDBItems
{
public:
    using TListOfTab = std::function<TKXList*(int tab)>;
    TKXTabStripTarget(QTabWidget* tabs, TListOfTab listOfTab);

    // The tab under the popup, -1 for none.
    int PopUpTab() const { return FPopUpTab; }
    void SetPopUpTab(int tab) { FPopUpTab = tab; }
    QTabWidget* Tabs() const { return FTabs; }
    TKXList* TargetList() const;

    TDBFieldIDList GetSelectedItems() const override;
    TDBFieldID GetFocusedID() const override { return nullptr; }
    int GetSelCount() const override;
    int GetItemsCount() const override;
    TDBFieldIDList AllStoredItems() const override;
    bool ControlElIsMultiBaseEl() const override { return true; }
    QWidget* KXControl() override;
    TCustomKXDocument* GetDataSet() const override;
    bool cbCanCrop() const override { return false; }
    bool cbCanCopy() const override;
    bool cbCanPaste() const override;
    void cbCopy() override;
    void cbCut() override {}
    void cbPaste() override;
    bool cbCanUndo() const override;
    bool cbCanRedo() const override;
    void cbUndo() override;
    void cbRedo() override;
    std::vector<TCustomDBPlayList*> SelectedPlayLists() const override;

private:
    QTabWidget* FTabs;
    TListOfTab FListOfTab;
    int FPopUpTab = -1;
};
