#pragma once
// TNumeratorDlgEx "Вставка по шаблону": pastes into the selected cells of a catalogue list a
// template with a running number ("/#") and the last number ("/@"), rendered for each row's
// item. The template list, the two numbers and the selected template are remembered each
// time the dialog applies; the list can be loaded from and saved to a text file.
//
// Thread rules: main thread only.

#include "filework/ui/NumeratorTemplates.h"

#include <QDialog>

class IKXSelectionTools;
class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TPASpinEdit;

class TNumeratorDlgEx : public QDialog
{
public:
    explicit TNumeratorDlgEx(IKXSelectionTools* list, QWidget* parent = nullptr);
    ~TNumeratorDlgEx() override;

    const TNumeratorTemplates& Templates() const { return FItems; }
    QListWidget* TemplateList() const { return FList; }
    QLineEdit* EditLine() const { return FEdit; }
    TPASpinEdit* StartValue() const { return FStart; }
    TPASpinEdit* ZeroCount() const { return FZeros; }
    QAction* DeleteAction() const { return FDelete; }
    QPushButton* ApplyButton() const { return FApplyButton; }

    void Apply();
    void AddTemplate();
    void DeleteTemplate();
    void LoadFromFile();
    void SaveToFile();

private:
    void ShowTemplates();
    void SelectionChanged();
    void UpdateStates();
    void LoadSettings();
    void SaveSettings() const;

    IKXSelectionTools* FTarget;
    TNumeratorTemplates FItems;
    TPASpinEdit* FStart = nullptr;
    TPASpinEdit* FZeros = nullptr;
    QListWidget* FList = nullptr;
    QLineEdit* FEdit = nullptr;
    QToolButton* FEditButton = nullptr;
    QAction* FDelete = nullptr;
    QPushButton* FApplyButton = nullptr;
    bool FFilling = false;
};

// Shown without waiting; it frees itself when closed.
TNumeratorDlgEx* ShowNumeratorDlg(IKXSelectionTools& list);
