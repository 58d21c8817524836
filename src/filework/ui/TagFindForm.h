#pragma once
// TTagFindForm ("Поиск"): writes one find/replace rule line for the rename frame's rules. The
// line reads back as the same rule: apostrophes make it case-sensitive ("Различать регистр"),
// double quotes make it ignore case, and a quote inside the find text is doubled.
//
// Thread rules: main thread.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TTagFindForm final : public QDialog
{
public:
    explicit TTagFindForm(QWidget* owner = nullptr);

    // The rule line of the current entries; empty while the find text is empty.
    QString RuleText() const;

    QLineEdit* FindEdit() const { return FFind; }
    QLineEdit* ReplaceEdit() const { return FReplace; }
    QCheckBox* CaseCheck() const { return FCase; }
    QPushButton* OkButton() const { return FOk; }

private:
    QLineEdit* FFind;
    QLineEdit* FReplace;
    QCheckBox* FCase;
    QPushButton* FOk;
};

// Modal; the rule line on "Ok", an empty string on cancel.
QString ShowRuleInput(QWidget* owner);
