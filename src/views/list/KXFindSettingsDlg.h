#pragma once
// TFindSettingsDlg: the settings of a filter or a search: the fields to look in, the kind of
// comparison and the case option. Modeless; it frees itself when closed, and on "Ok" hands
// its result to the callback. ShowListFilterSettings opens it for the filter shared by the
// lists, ShowFindSettings for the main window's quick search.
//
// Thread rules: main thread only.

#include "browse/KXFinder.h"
#include "items/KXFields.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QRadioButton;
class QTreeWidget;
class TKXList;

using TFilterEditCallBack = std::function<void(const TFieldSet& fieldSet, int findMode, bool caseSens)>;

class TFindSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFindSettingsDlg(QWidget* owner = nullptr);
    ~TFindSettingsDlg() override;

    TFieldSet FieldSet() const; // the checked fields in list order
    void SetFieldSet(const TFieldSet& fields);
    TFinderWorkMode FindMode() const;
    void SetFindMode(int mode);
    bool CaseSens() const;
    void SetCaseSens(bool value);
    void SetCallBack(TFilterEditCallBack callBack) { FCallBack = std::move(callBack); }

    QTreeWidget* FieldList() const { return FFields; }
    QRadioButton* ModeButton(TFinderWorkMode mode) const { return FModeButtons[mode]; }

protected:
    void done(int result) override;

private:
    QTreeWidget* FFields;
    QRadioButton* FModeButtons[6] = {};
    QCheckBox* FCaseCheck;
    TFilterEditCallBack FCallBack;
};

// Opens the settings of the filter that every list shares; its answer goes to the list.
TFindSettingsDlg* ShowListFilterSettings(TKXList* list);
TFindSettingsDlg* ShowFindSettings(const TFieldSet& fieldSet, int findMode, bool caseSens,
                                   TFilterEditCallBack callBack, QWidget* owner);
