#pragma once
// TFindReplaceDlg: the options of a search, or of a search and replacement, in a catalogue
// list: the text to find, the replacement, whole list or selection, from the start or from
// the focused cell, whole-cell match, case, and whether each replacement is asked. Owned by a
// list it is non-modal and starts the list's search itself (a replacement first switches the
// list into editor mode); owned by another window it is modal and hands the options back.
//
// Settings: HKEY_CURRENT_USER "Software\BROX\Korvex\TFindReplaceDlg0\", INI-style texts:
// "GlobalScope", "FromBegin", "Whole", "SaseSens", "ReplacePromt" ("1"/"0") and the find and
// replacement histories "F" and "R" (texts separated by CR LF, oldest first, at most 20).
//
// Thread rules: main thread only.

#include "views/list/KXListFindOptions.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TKXList;

// The history with the current text added: duplicates dropped (case-blind, the first kept),
// the text appended when it is new and not empty, and the oldest entry dropped past 20.
QStringList UpdateFindHistory(const QStringList& items, const QString& current);

class TFindReplaceDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFindReplaceDlg(QWidget* owner = nullptr);
    ~TFindReplaceDlg() override;

    // Shows the replace row and its prompt switch, or the find-only form.
    void SetReplaceMode(bool replace);
    TFindReplaceOptions FindReplaceOptions;
    std::function<void()> FOnOk; // kept for the caller; the dialog does not raise it

    QComboBox* FindCombo() const { return ComboBox1; }
    QComboBox* ReplaceCombo() const { return ComboBox2; }
    QPushButton* FindButton() const { return Button2; }
    QPushButton* ReplaceButton() const { return Button3; }
    QPushButton* CancelButton() const { return Button1; }
    QRadioButton* SelectionScope() const { return RadioButton4; }
    QRadioButton* FromCursorStart() const { return RadioButton6; }
    QCheckBox* WholeCheck() const { return CheckBox1; }
    QCheckBox* CaseCheck() const { return CheckBox2; }
    QCheckBox* PromptCheck() const { return CheckBox3; }
    QWidget* ReplaceRow() const { return Panel2; }

    void LoadSettings();
    void SaveSettings();

protected:
    void done(int result) override;

private:
    void ButtonClick(bool replace);

    QLabel* Label1;
    QComboBox* ComboBox1;
    QWidget* Panel2;
    QLabel* Label2;
    QComboBox* ComboBox2;
    QGroupBox* GroupBox3;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QGroupBox* GroupBox4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QWidget* Panel7;
    QCheckBox* CheckBox3;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button1;
};

TFindReplaceDlg* ShowFindReplaceDialog(QWidget* owner, std::function<void()> onOk = {});
TFindReplaceDlg* ShowFindDialog(QWidget* owner, std::function<void()> onOk = {});
// True when closed with OK; options := the dialog's (with DoReplace False for the find form).
bool ExecuteFindDialog(QWidget* owner, TFindReplaceOptions& options);
bool ExecuteFindReplaceDialog(QWidget* owner, TFindReplaceOptions& options);
