#pragma once
// TFNToTagDialog: keeps a list of file-name templates (create, edit, delete, reorder by
// dragging, load from and save to a text file) and picks one. Two modal forms: the rename
// frame's "Шаблоны имени файла" (no field selector) and the tag editor's picker, which also
// gives the field to take the text from and "Применить ко всем редактируемым". Edits reach
// the caller's list only when a template was chosen with "Ok". A third form is a tool window
// of a catalogue list that applies the chosen template to the list's selected rows itself
// ("Применить", "Ok") and writes the edits into the document's list as it does so.
//
// Settings: "Software\BROX\Korvex\TFNToTagDialog": "ch1", "ch3" (the two checks) and
// "fieldidx" (the selector's index), written on close; the window placement likewise.
//
// Thread rules: main thread.

#include "items/KXFields.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

enum TFNToTagForm : uint8_t { fnfFileNameTemplates, fnfTagEditor, fnfListTool };

// What the tool-window form does with a template: fill the selected rows of its catalogue list
// from fromField; false when that failed.
using TApplyFNTemplate =
    std::function<bool(const QString& shablon, TFields fromField, bool selColOnly, bool removeSpaces)>;

class TFNToTagDialog final : public QDialog
{
public:
    TFNToTagDialog(TFNToTagForm form, const QStringList& templates, QWidget* parent = nullptr);
    ~TFNToTagDialog() override;

    // What the entry routine returns: the chosen index after "Ok" (-1 when none is chosen),
    // -10 after cancelling.
    int Outcome(bool accepted) const;
    const QStringList& WorkingCopy() const { return FResult; }
    TFields SelectedField() const;

    // The template editor "Редактор шаблона" (default: a line asked through the question
    // service); nothing when cancelled.
    std::function<std::optional<QString>(const QString& text)> EditTemplateText;

    void NewTemplate();
    void EditSelected();
    void DeleteSelected();
    void LoadFromFile();
    void SaveToFile();

    QListWidget* TemplateList() const { return FList; }
    QAction* NewAction() const { return FNew; }
    QAction* EditAction() const { return FEdit; }
    QAction* DeleteAction() const { return FDelete; }
    QComboBox* FieldSelector() const { return FFields; }
    QCheckBox* RemoveSpacesCheck() const { return FRemoveSpaces; }
    QCheckBox* ApplyToAllCheck() const { return FApplyToAll; }
    QCheckBox* SelColumnsCheck() const { return FSelColumns; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* ApplyButton() const { return FApply; }

    // The tool-window form: the caller's list that "Применить" and "Ok" replace by the working
    // copy, and what applies the selected template.
    void SetTool(QStringList* sourceList, TApplyFNTemplate apply);
    // "Применить": the caller's list takes the working copy, then the selected template is
    // applied; a failure is told by a toast and the window stays.
    void ApplySelected();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void AddLine(const QString& text);
    void UpdateStates();
    void SyncFromList();
    void ReadSettings();
    void WriteSettings();

    QStringList FResult;
    QGroupBox* FGroup;
    QListWidget* FList;
    QAction* FNew;
    QAction* FEdit;
    QAction* FDelete;
    QLabel* FFieldLabel;
    QComboBox* FFields;
    QCheckBox* FSelColumns;
    QCheckBox* FRemoveSpaces;
    QCheckBox* FApplyToAll;
    QPushButton* FOk;
    QPushButton* FApply;
    QStringList* SourceList = nullptr;
    TApplyFNTemplate FApplyTemplate;
};

// The tool-window form of a catalogue list's command "Получить тег используя шаблон": shown
// without waiting and freed when closed; templates (the document's list, which must outlive
// the window) takes the working copy at each "Применить" and at "Ok".
TFNToTagDialog* ShowFNToTagDialog(QStringList& templates, TApplyFNTemplate apply, QWidget* owner);
// The rename frame's form; templates gets the working copy when the result is 0 or more.
int ShowFileNameTemplates(QStringList& templates);
// The tag editor's form; fromField and applyToAll are set also when cancelled.
int ShowFNToTagForEditor(QStringList& templates, TFields& fromField, bool& applyToAll);
