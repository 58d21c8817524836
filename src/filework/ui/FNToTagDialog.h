#pragma once
// TFNToTagDialog: keeps a list of file-name templates (create, edit, delete, reorder by
// dragging, load from and save to a text file) and picks one. Two modal forms: the rename
// frame's "Шаблоны имени файла" (no field selector) and the tag editor's picker, which also
// gives the field to take the text from and "Применить ко всем редактируемым". Edits reach
// the caller's list only when a template was chosen with "Ok".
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

enum TFNToTagForm : uint8_t { fnfFileNameTemplates, fnfTagEditor };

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
};

// The rename frame's form; templates gets the working copy when the result is 0 or more.
int ShowFileNameTemplates(QStringList& templates);
// The tag editor's form; fromField and applyToAll are set also when cancelled.
int ShowFNToTagForEditor(QStringList& templates, TFields& fromField, bool& applyToAll);
