#pragma once
// TRenameFrame: the group "Имена файлов" that says how file names are formed: an optional
// rename template out of the document's rename templates, find/replace rules (one a line), a
// letter-case function and transliteration. It gives the chosen template and a string
// processor rebuilt from its controls. Its options are stored under Root\TRenameFrame; the
// templates it edits go back to the document on SaveConfig.
//
// Thread rules: main thread.

#include "util/KXStringProcessor.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TRenameFrame final : public QWidget
{
public:
    explicit TRenameFrame(QWidget* parent = nullptr);

    // The document's rename templates (nil: the frame keeps its own); rebuilds the list.
    void SetDataSet(QStringList* renamePaterns);
    // The chosen template, or empty when none is chosen or templates are off.
    QString RenamePattern() const;
    // Rebuilt from the controls on every call; raises OnChange.
    const TStringProcessor& StringProcessor();

    void LoadConfig(const QString& root);
    void SaveConfig(const QString& root);

    std::function<void(TRenameFrame*)> OnChange;
    // The rule dialog of "Добавить замену" (tests give their own).
    std::function<QString(QWidget*)> RuleInput;
    // The template-list dialog of "Редактировать шаблоны переименования": the chosen index,
    // -1 for none, -10 when cancelled; the list is the frame's working copy.
    std::function<int(QStringList&)> EditTemplates;

    QCheckBox* UsePatternCheck() const { return FUsePat; }
    QComboBox* PatternCombo() const { return FPatterns; }
    QToolButton* EditPatternsButton() const { return FEditPatterns; }
    QCheckBox* ReplaceCheck() const { return FUseReplace; }
    QPlainTextEdit* RulesMemo() const { return FRules; }
    QPushButton* AddRuleButton() const { return FAddRule; }
    QPushButton* DeleteRuleButton() const { return FDeleteRule; }
    QCheckBox* CaseCheck() const { return FChangeChars; }
    QComboBox* CaseCombo() const { return FCase; }
    QCheckBox* TransliterationCheck() const { return FTrans; }
    const QStringList& RenamePaterns() const { return FRenamePaterns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPatterns();
    void UpdateStates();
    void Changed();
    bool ParseRuleAtCaret();
    void DeleteRuleAtCaret();
    void EditPatterns();

    QGroupBox* FGroup;
    QCheckBox* FUsePat;
    QComboBox* FPatterns;
    QToolButton* FEditPatterns;
    QCheckBox* FUseReplace;
    QPlainTextEdit* FRules;
    QPushButton* FAddRule;
    QPushButton* FDeleteRule;
    QCheckBox* FChangeChars;
    QComboBox* FCase;
    QCheckBox* FTrans;
    int patidx = 0;
    TStringProcessor FStringProcessor;
    QStringList FRenamePaterns;
    QStringList* FDataSet = nullptr;
    bool FLoading = false;
};
