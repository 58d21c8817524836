/*
 * Turns a find text, a replacement and a case choice into one rule line. "Ok" is enabled only
 * while there is something to find, and RuleText makes the same check for callers that read it
 * directly. ShowRuleInput runs the form modally and reads the line while the form still exists.
 */
#include "filework/ui/TagFindForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTagFindForm::TTagFindForm(QWidget* owner)
    : QDialog(owner), FFind(new QLineEdit(this)), FReplace(new QLineEdit(this)),
      FCase(new QCheckBox(QStringLiteral("Различать регистр"), this)), FOk(new QPushButton(QStringLiteral("Ok"), this))
{
    setWindowTitle(QStringLiteral("Поиск"));
    auto* replaceCheck = new QCheckBox(QStringLiteral("Заменить на"), this);
    // Checked but disabled: the replacement always belongs to the rule. This box and the query box
    // below are local, and RuleText reads neither.
    replaceCheck->setChecked(true);
    replaceCheck->setEnabled(false);
    auto* queryCheck = new QCheckBox(QStringLiteral("Запрос"), this);
    queryCheck->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Найти"), this), 0, 0);
    grid->addWidget(FFind, 0, 1);
    grid->addWidget(replaceCheck, 1, 0);
    grid->addWidget(FReplace, 1, 1);
    grid->addWidget(queryCheck, 2, 1);
    grid->addWidget(FCase, 3, 1);
    FFind->setMinimumWidth(260);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    FOk->setDefault(true);
    // textChanged comes only on a change, so the state for the initially empty field is set by
    // hand.
    FOk->setEnabled(false);
    connect(FFind, &QLineEdit::textChanged, this, [this](const QString& text) { FOk->setEnabled(!text.isEmpty()); });
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TTagFindForm::RuleText() const
{
    if (FFind->text().isEmpty())
        return QString();
    // The kind of quote carries the case choice, so the rule needs no separate flag.
    const QString q = FCase->isChecked() ? QStringLiteral("'") : QStringLiteral("\"");
    QString find = FFind->text();
    // Only the quote in use is doubled. Ignoring case, a"b replaced by c gives "a""b" = "c"; with
    // case, the find part is 'a"b'.
    find.replace(q, q + q);
    return q + find + q + QStringLiteral(" = ") + q + FReplace->text() + q;
}

QString ShowRuleInput(QWidget* owner)
{
    TTagFindForm form(owner);
    return form.exec() == QDialog::Accepted ? form.RuleText() : QString();
}
