#pragma once
// IKXControlWithDBItems: what every control that shows catalogue items (lists, trees, the
// album view, field editors, page tabs) offers the commands of menus and toolbars, which find
// their control through its actor and act on it only through this interface. The operations
// stand in the interface's fixed order. A control answers for itself: the interface never
// owns or frees it.
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <vector>

class QWidget;
class TCustomDBPlayList;
class TCustomKXDocument;

class IKXControlWithDBItems
{
public:
    static constexpr const char* InterfaceID = "{B69B325E-DD39-4B25-8415-20EFF14A5996}";

    virtual TDBFieldIDList GetSelectedItems() const = 0;
    virtual TDBFieldID GetFocusedID() const = 0;
    virtual int GetSelCount() const = 0;
    virtual int GetItemsCount() const = 0;
    virtual TDBFieldIDList AllStoredItems() const = 0;
    virtual bool ControlElIsMultiBaseEl() const = 0;
    virtual QWidget* KXControl() = 0;
    virtual TCustomKXDocument* GetDataSet() const = 0;
    virtual bool cbCanCrop() const = 0;
    virtual bool cbCanCopy() const = 0;
    virtual bool cbCanPaste() const = 0;
    virtual void cbCopy() = 0;
    virtual void cbCut() = 0;
    virtual void cbPaste() = 0;
    virtual bool cbCanUndo() const = 0;
    virtual bool cbCanRedo() const = 0;
    virtual void cbUndo() = 0;
    virtual void cbRedo() = 0;
    virtual std::vector<TCustomDBPlayList*> SelectedPlayLists() const = 0;

protected:
    ~IKXControlWithDBItems() = default;
};
