#include "views/list/KXFindSettingsDlg.h"

#include "controls/KXVCLTools.h"
#include "views/list/KXList.h"
#include "views/list/KXListFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");
const QString PlacementValue = QStringLiteral("TFindSettingsDlg");

} // namespace

TFindSettingsDlg::TFindSettingsDlg(QWidget* owner) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resize(480, 406);
    auto* splitter = new QSplitter(this);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Учитывть следующие поля базы данных:"), left));
    FFields = new QTreeWidget(left);
    FFields->setHeaderHidden(true);
    FFields->setRootIsDecorated(false);
    for (TFields field : FieldDisplayOrder()) {
        auto* row = new QTreeWidgetItem(FFields, QStringList{FieldCaption(field)});
        row->setData(0, Qt::UserRole, int(field));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
    }
    leftLayout->addWidget(FFields);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("Тип срвнения элементов"), right);
    auto* groupLayout = new QVBoxLayout(group);
    const std::pair<TFinderWorkMode, const char*> modes[] = {
        {fmInclude, "Совпадение внутри строки"}, {fmBeginer, "Совпадение в начале стоки"},
        {fmWholeWord, "Слово целиком"},          {fmNear, "Похожие строки"},
        {fmEq, "Полное совпадение"},             {fmRegExp, "Регулярное выражение"},
    };
    for (const auto& [mode, caption] : modes) {
        FModeButtons[mode] = new QRadioButton(QString::fromUtf8(caption), group);
        groupLayout->addWidget(FModeButtons[mode]);
    }
    rightLayout->addWidget(group);
    FCaseCheck = new QCheckBox(QStringLiteral("Учитывать регистр"), right);
    rightLayout->addWidget(FCaseCheck);
    rightLayout->addStretch(1);
    auto* buttons = new QDialogButtonBox(right);
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    rightLayout->addWidget(buttons);

    splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    auto* grip = new QSizeGrip(this);
    layout->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
    try {
        LoadWindowPos(this, ProgramKey, PlacementValue);
    } catch (const std::exception&) {
        // A damaged placement leaves the window where the system puts it.
    }
}

TFindSettingsDlg::~TFindSettingsDlg() = default;

TFieldSet TFindSettingsDlg::FieldSet() const
{
    TFieldSet fields;
    for (int i = 0; i < FFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = FFields->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            fields.push_back(TFields(row->data(0, Qt::UserRole).toInt()));
    }
    return fields;
}

void TFindSettingsDlg::SetFieldSet(const TFieldSet& fields)
{
    for (int i = 0; i < FFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = FFields->topLevelItem(i);
        const TFields field = TFields(row->data(0, Qt::UserRole).toInt());
        const bool in = std::any_of(fields.begin(), fields.end(),
                                    [field](TFields f) { return StripFieldFlag(f) == field; });
        row->setCheckState(0, in ? Qt::Checked : Qt::Unchecked);
    }
}

TFinderWorkMode TFindSettingsDlg::FindMode() const
{
    for (int mode = fmInclude; mode <= fmWholeWord; ++mode)
        if (FModeButtons[mode]->isChecked())
            return TFinderWorkMode(mode);
    return fmInclude;
}

void TFindSettingsDlg::SetFindMode(int mode)
{
    if (mode >= fmInclude && mode <= fmWholeWord)
        FModeButtons[mode]->setChecked(true);
}

bool TFindSettingsDlg::CaseSens() const
{
    return FCaseCheck->isChecked();
}

void TFindSettingsDlg::SetCaseSens(bool value)
{
    FCaseCheck->setChecked(value);
}

void TFindSettingsDlg::done(int result)
{
    if (result == QDialog::Accepted && FCallBack)
        FCallBack(FieldSet(), int(FindMode()), CaseSens());
    try {
        SaveWindowPos(this, ProgramKey, PlacementValue);
    } catch (const std::exception&) {
        // The placement is a convenience; the answer is given already.
    }
    QDialog::done(result);
}

TFindSettingsDlg* ShowListFilterSettings(TKXList* list)
{
    auto* dialog = new TFindSettingsDlg(list ? list->window() : nullptr);
    QPointer<TKXList> target = list;
    dialog->SetCallBack([target](const TFieldSet& fields, int mode, bool caseSens) {
        if (target)
            target->ChangeFilterSetings(fields, mode, caseSens);
        else
            ChangeListFilterSetting(fields, mode, caseSens);
    });
    const TListFilterSetting& setting = ListFilterSetting();
    dialog->SetFieldSet(setting.Fields);
    dialog->SetCaseSens(setting.CaseSens);
    dialog->SetFindMode(int(setting.Mode) - fmoContains);
    dialog->setWindowTitle(QStringLiteral("Настройка параметров фильтрации списка"));
    dialog->show();
    return dialog;
}

TFindSettingsDlg* ShowFindSettings(const TFieldSet& fieldSet, int findMode, bool caseSens,
                                   TFilterEditCallBack callBack, QWidget* owner)
{
    auto* dialog = new TFindSettingsDlg(owner);
    dialog->SetCallBack(std::move(callBack));
    dialog->SetFieldSet(fieldSet);
    dialog->SetFindMode(findMode);
    dialog->SetCaseSens(caseSens);
    dialog->setWindowTitle(QStringLiteral("Настройка параметров поиска"));
    dialog->show();
    return dialog;
}
