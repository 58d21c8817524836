#pragma once
// TStringCutDlg "Обрезка строк": how many characters to drop at the start and the end of each
// value, and whether to compact its spaces. Over the tag editor frame it is modal and offers
// only "Ok" and "Отмена"; over a catalogue list it is a tool window that stays open after
// "Применить". The two numbers and the trim check are remembered in the registry.
//
// Thread rules: main thread only.

#include <QDialog>

class IKXSelectionTools;
class QCheckBox;
class QPushButton;
class TFileEditorFrame;
class TIntValueEditor;

class TStringCutDlg : public QDialog
{
public:
    // Exactly one of frame and list is given.
    TStringCutDlg(TFileEditorFrame* frame, IKXSelectionTools* list, QWidget* parent);
    ~TStringCutDlg() override;

    TIntValueEditor* LeftCut() const { return FLeftCut; }
    TIntValueEditor* RightCut() const { return FRightCut; }
    QCheckBox* TrimCheck() const { return FTrim; }
    QCheckBox* ResetCheck() const { return FReset; }
    QPushButton* ApplyButton() const { return FApply; }
    QPushButton* OkButton() const { return FOk; }
    void Apply();

private:
    QWidget* NumberRow(TIntValueEditor*& editor, const QString& caption);
    void LoadSettings();
    void SaveSettings() const;

    TFileEditorFrame* FFrame;
    IKXSelectionTools* FList;
    TIntValueEditor* FLeftCut = nullptr;
    TIntValueEditor* FRightCut = nullptr;
    QCheckBox* FTrim = nullptr;
    QCheckBox* FReset = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FApply = nullptr;
};

// Modal over the frame; returns when the dialog is closed.
void ShowStringCutDlg(TFileEditorFrame& frame);
// A tool window over the list, shown without waiting; it frees itself when closed.
TStringCutDlg* ShowStringCutDlg(IKXSelectionTools& list);
