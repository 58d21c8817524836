/*
 * Keeps a working copy of templates as raw text beside a list widget that shows their
 * descriptions, and hands the copy back when a template is chosen or applied. Row n of the list
 * and entry n of FResult stand for the same template, so code that adds, edits, deletes or moves a
 * row has to change both. The modal entry functions keep the dialog on the stack and read its
 * outcome, field and copy after exec returns. The tool window works through the list pointer and
 * callback given to SetTool. The check boxes and the field index are read in the constructor and
 * written in done.
 */
#include "filework/ui/FNToTagDialog.h"

#include "controls/KXIconTheme.h"
#include "controls/NotificationHost.h"
#include "controls/KXVCLTools.h"
#include "platform/FileOps.h"
#include "platform/RegIniFile.h"
#include "templates/KXTemplates.h"
#include "util/KXError.h"
#include "util/KXQuestions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char DialogClass[] = "TFNToTagDialog";
const char RootKey[] = "Software\\BROX\\Korvex";
const char TextFilter[] = "Текстовые файлы (*.txt)";

// A template that DescribeTemplate rejects with EKXError is shown as its raw text, so the row
// still appears and can be edited or deleted.
QString DisplayLine(const QString& text)
{
    try {
        return DescribeTemplate(text);
    } catch (const EKXError&) {
        return text;
    }
}

} // namespace

TFNToTagDialog::TFNToTagDialog(TFNToTagForm form, const QStringList& templates, QWidget* parent)
    : QDialog(parent), FResult(), FGroup(new QGroupBox(QStringLiteral("Применять шаблон"), this)),
      FList(new QListWidget(FGroup)), FFieldLabel(new QLabel(QStringLiteral("Извлекать информацию из следующего поля базы данных"), this)),
      FFields(new QComboBox(this)),
      FSelColumns(new QCheckBox(QStringLiteral("Изменять значения только в выделенных столбцах"), this)),
      FRemoveSpaces(new QCheckBox(QStringLiteral("Удалять лишние пробелы"), this)),
      FApplyToAll(new QCheckBox(QStringLiteral("Применить ко всем редактируемым"), this)),
      FOk(new QPushButton(QStringLiteral("Ok"), this)), FApply(new QPushButton(QStringLiteral("Применить"), this))
{
    setWindowTitle(form == fnfFileNameTemplates ? QStringLiteral("Шаблоны имени файла")
                                                : QStringLiteral("Получить тег используя шаблон"));
    // This default can be replaced from outside. NewTemplate and EditSelected both go through it
    // and do nothing when the function is empty.
    EditTemplateText = [](const QString& text) {
        return Questions().AskText(QStringLiteral("Редактор шаблона"), QStringLiteral("Шаблон"), text);
    };
    auto* tools = new QToolBar(FGroup);
    FNew = tools->addAction(ThemeIcon(QStringLiteral("document-new")), QStringLiteral("Создать новый шаблон"));
    FEdit = tools->addAction(ThemeIcon(QStringLiteral("document-edit")), QStringLiteral("Изменить шаблон"));
    FDelete = tools->addAction(ThemeIcon(QStringLiteral("edit-delete")), QStringLiteral("Удалить шаблон"));
    QAction* load = tools->addAction(ThemeIcon(QStringLiteral("document-open")), QStringLiteral("Загрузить из файла"));
    QAction* save = tools->addAction(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Сохранить в файл"));
    connect(FNew, &QAction::triggered, this, &TFNToTagDialog::NewTemplate);
    connect(FEdit, &QAction::triggered, this, &TFNToTagDialog::EditSelected);
    connect(FDelete, &QAction::triggered, this, &TFNToTagDialog::DeleteSelected);
    connect(load, &QAction::triggered, this, &TFNToTagDialog::LoadFromFile);
    connect(save, &QAction::triggered, this, &TFNToTagDialog::SaveToFile);
    // WidgetShortcut limits the Delete key to the time the list itself has the focus. This action
    // has its own enabled state, so its handler asks FDelete whether deleting is possible now.
    auto* del = new QAction(FList);
    del->setShortcut(QKeySequence::Delete);
    del->setShortcutContext(Qt::WidgetShortcut);
    FList->addAction(del);
    connect(del, &QAction::triggered, this, [this] {
        if (FDelete->isEnabled())
            DeleteSelected();
    });

    FList->setDragDropMode(QAbstractItemView::InternalMove);
    FList->setMinimumSize(420, 160);
    // A drag moves the widget's row but not the entry in FResult; without the sync a row index
    // would afterwards pick another template.
    connect(FList->model(), &QAbstractItemModel::rowsMoved, this, &TFNToTagDialog::SyncFromList);
    connect(FList, &QListWidget::currentRowChanged, this, &TFNToTagDialog::UpdateStates);
    // SetTool fills FApplyTemplate after the constructor has run, so the test has to be made at
    // the double click. The tool window applies the template and stays open, the modal forms close
    // as with Ok.
    connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
        if (FApplyTemplate)
            ApplySelected();
        else
            accept();
    });
    auto* groupLayout = new QVBoxLayout(FGroup);
    groupLayout->addWidget(tools);
    groupLayout->addWidget(FList);

    // The field's number is kept as item data, so SelectedField need not know the display order.
    for (const TFields field : FieldDisplayOrder())
        FFields->addItem(FieldCaption(field), int(field));
    // The default choice; ReadSettings below replaces it when a usable index is stored.
    FFields->setCurrentIndex(FieldDisplayIndex(fkxFilePath));
    FRemoveSpaces->setChecked(true);
    FSelColumns->setVisible(form == fnfListTool);
    FApplyToAll->setVisible(form == fnfTagEditor);
    FApply->setVisible(form == fnfListTool);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    FOk->setDefault(true);
    // In the tool window Ok applies first and then closes, whatever the result of applying was.
    connect(FOk, &QPushButton::clicked, this, [this] {
        if (FApplyTemplate)
            ApplySelected();
        accept();
    });
    connect(FApply, &QPushButton::clicked, this, &TFNToTagDialog::ApplySelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FApply);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGroup, 1);
    layout->addSpacing(3);
    layout->addWidget(FFieldLabel);
    layout->addWidget(FFields);
    layout->addWidget(FSelColumns);
    layout->addWidget(FRemoveSpaces);
    layout->addWidget(FApplyToAll);
    layout->addLayout(buttons);
    if (form == fnfFileNameTemplates) {
        FFieldLabel->hide();
        FFields->hide();
    }
    for (const QString& text : templates)
        AddLine(text);
    // The selector must be filled by now, because the stored index is checked against its item
    // count.
    ReadSettings();
    UpdateStates();
}

TFNToTagDialog::~TFNToTagDialog() = default;

// With the third row current, Ok gives 2 and cancelling gives -10. Ok without a current row gives
// -1, so callers test for 0 or more before they use the index.
int TFNToTagDialog::Outcome(bool accepted) const
{
    return accepted ? FList->currentRow() : -10;
}

// Gives fkxNull when the selector has no current entry.
TFields TFNToTagDialog::SelectedField() const
{
    return FFields->currentIndex() >= 0 ? TFields(FFields->currentData().toInt()) : fkxNull;
}

// Appends to FResult and to the widget together, which keeps their indices equal. The raw text
// also goes into UserRole, since the visible text may be a description that cannot be turned back.
void TFNToTagDialog::AddLine(const QString& text)
{
    FResult << text;
    auto* item = new QListWidgetItem(DisplayLine(text), FList);
    item->setData(Qt::UserRole, text);
    item->setToolTip(text);
}

// Rebuilds FResult from the raw texts in the rows: when A is dragged to the end of A, B, C, the
// copy becomes B, C, A.
void TFNToTagDialog::SyncFromList()
{
    FResult.clear();
    for (int row = 0; row < FList->count(); ++row)
        FResult << FList->item(row)->data(Qt::UserRole).toString();
}

void TFNToTagDialog::UpdateStates()
{
    const bool selected = FList->currentRow() >= 0;
    FEdit->setEnabled(selected);
    FDelete->setEnabled(selected);
}

void TFNToTagDialog::NewTemplate()
{
    // A missing editor function counts as a cancelled question, and an empty text adds nothing.
    const std::optional<QString> text = EditTemplateText ? EditTemplateText(QString()) : std::nullopt;
    if (!text || text->isEmpty())
        return;
    AddLine(*text);
    UpdateStates();
}

void TFNToTagDialog::EditSelected()
{
    const int row = FList->currentRow();
    if (row < 0 || !EditTemplateText)
        return;
    // The editor gets the raw template from FResult, not the description shown in the row.
    const std::optional<QString> text = EditTemplateText(FResult.at(row));
    if (!text)
        return;
    // The template is held in the copy, in UserRole and in the tool tip, and its description in
    // the row text; SyncFromList would bring the old text back if UserRole were left out.
    FResult[row] = *text;
    FList->item(row)->setText(DisplayLine(*text));
    FList->item(row)->setData(Qt::UserRole, *text);
    FList->item(row)->setToolTip(*text);
}

void TFNToTagDialog::DeleteSelected()
{
    // Read before takeItem, which can itself move the current row.
    const int row = FList->currentRow();
    if (row < 0)
        return;
    // takeItem gives up ownership of the item, so it is deleted here.
    delete FList->takeItem(row);
    FResult.removeAt(row);
    // The selection stays at the same position or moves to the new last row. Deleting row 2 of
    // three leaves two rows and selects row 1; deleting the only row gives -1, which switches Edit
    // and Delete off.
    FList->setCurrentRow(row < FList->count() ? row : FList->count() - 1);
    UpdateStates();
}

void TFNToTagDialog::LoadFromFile()
{
    TKXFileQuery query;
    query.Caption = QStringLiteral("Загрузить из файла");
    query.Filter = QString::fromUtf8(TextFilter);
    const QStringList files = Questions().ChooseFiles(query);
    if (files.isEmpty())
        return;
    QFile file(HostPathOrError(files.first()));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowMessage(QStringLiteral("Не удалось открыть файл %1").arg(files.first()), mtError);
        return;
    }
    // The lines are collected first and added only after the stream reports success, so a read
    // error leaves the list as it was.
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd())
        lines << stream.readLine();
    if (stream.status() != QTextStream::Ok) {
        ShowMessage(QStringLiteral("Не удалось прочитать файл %1").arg(files.first()), mtError);
        return;
    }
    // Blank lines and lines already present in any letter case are skipped. FResult grows inside
    // the loop, so repeats within the file are dropped too: "abc" followed by "ABC" adds just the
    // first.
    for (const QString& line : lines)
        if (!line.isEmpty() && !FResult.contains(line, Qt::CaseInsensitive))
            AddLine(line);
    UpdateStates();
}

void TFNToTagDialog::SaveToFile()
{
    TKXFileQuery query;
    query.Caption = QStringLiteral("Сохранить в файл");
    query.Filter = QString::fromUtf8(TextFilter);
    query.Save = true;
    query.ConfirmOverwrite = false; // asked below, with the program's own words
    const QStringList files = Questions().ChooseFiles(query);
    if (files.isEmpty())
        return;
    const QString host = HostPathOrError(files.first());
    if (!host.isEmpty() && QFile::exists(host)) {
        TKXMessage message;
        message.Caption = QStringLiteral("Перезапись файла");
        message.Text = QStringLiteral("Файл с тамим именем уже существует.\r\n Перезаписать?");
        message.Type = mtConfirmation;
        message.Buttons = mbYes | mbNo | mbCancel;
        message.DefaultButton = mbNo;
        // Any answer but Yes, closing the question included, leaves the existing file untouched.
        // This has to come before the open below, which truncates.
        if (Questions().AskMessage(message) != mrYes)
            return;
    }
    QFile file(host);
    bool written = !host.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (written) {
        QTextStream stream(&file);
        for (const QString& line : FResult)
            stream << line << '\n';
        // The stream buffers its text, so it is flushed before the checks; otherwise an error in
        // the last write would go unnoticed here.
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.error() == QFile::NoError;
    }
    if (!written)
        ShowMessage(QStringLiteral("Не удалось записать файл %1").arg(files.first()), mtError);
}

void TFNToTagDialog::showEvent(QShowEvent* event)
{
    LoadWindowPos(this, QString::fromLatin1(RootKey), QString::fromLatin1(DialogClass));
    // Selects the first template when nothing is selected yet, so that Ok has a choice to return.
    if (FList->count() > 0 && FList->currentRow() < 0)
        FList->setCurrentRow(0);
    UpdateStates();
    QDialog::showEvent(event);
}

// Ok, Cancel and closing the window all end here, so the settings are stored after a cancel as
// well. The placement is saved before QDialog::done, which hides the window.
void TFNToTagDialog::done(int result)
{
    WriteSettings();
    if (isVisible())
        SaveWindowPos(this, QString::fromLatin1(RootKey), QString::fromLatin1(DialogClass));
    QDialog::done(result);
}

void TFNToTagDialog::ReadSettings()
{
    TRegIniFile reg(QString::fromLatin1(RootKey));
    const QString section = QString::fromLatin1(DialogClass);
    FSelColumns->setChecked(reg.ReadBool(section, QStringLiteral("ch1"), false));
    FRemoveSpaces->setChecked(reg.ReadBool(section, QStringLiteral("ch3"), true));
    const int index = reg.ReadInteger(section, QStringLiteral("fieldidx"), -1);
    // A missing value reads as -1 and, like an index beyond the list, leaves the file path chosen
    // by the constructor.
    if (index >= 0 && index < FFields->count())
        FFields->setCurrentIndex(index);
}

void TFNToTagDialog::WriteSettings()
{
    TRegIniFile reg(QString::fromLatin1(RootKey));
    const QString section = QString::fromLatin1(DialogClass);
    reg.WriteBool(section, QStringLiteral("ch1"), FSelColumns->isChecked());
    reg.WriteBool(section, QStringLiteral("ch3"), FRemoveSpaces->isChecked());
    reg.WriteInteger(section, QStringLiteral("fieldidx"), FFields->currentIndex());
}

void TFNToTagDialog::SetTool(QStringList* sourceList, TApplyFNTemplate apply)
{
    // The pointer is kept, not the list's content; ApplySelected writes through it later.
    SourceList = sourceList;
    FApplyTemplate = std::move(apply);
}

void TFNToTagDialog::ApplySelected()
{
    // Done before the row is checked, so edits reach the caller's list even when no template is
    // selected.
    if (SourceList)
        *SourceList = FResult;
    const int row = FList->currentRow();
    if (row < 0 || row >= FResult.size() || !FApplyTemplate)
        return;
    if (!FApplyTemplate(FResult[row], FieldOrNull(SelectedField()), FSelColumns->isChecked(), FRemoveSpaces->isChecked()))
        ShowNotification(QStringLiteral("Во время операции произошли ошибки."), 1);
}

TFNToTagDialog* ShowFNToTagDialog(QStringList& templates, TApplyFNTemplate apply, QWidget* owner)
{
    // Created on the heap because show returns at once. WA_DeleteOnClose frees it, so the returned
    // pointer must not be used after the window closes.
    auto* dialog = new TFNToTagDialog(fnfListTool, templates, owner);
    dialog->setWindowFlag(Qt::Tool);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetTool(&templates, std::move(apply));
    dialog->show();
    return dialog;
}

int ShowFileNameTemplates(QStringList& templates)
{
    TFNToTagDialog dialog(fnfFileNameTemplates, templates);
    // exec finishes before Outcome reads the row, and the dialog object still exists, so its list
    // can be read.
    const int result = dialog.Outcome(dialog.exec() == QDialog::Accepted);
    if (result >= 0)
        templates = dialog.WorkingCopy();
    return result;
}

int ShowFNToTagForEditor(QStringList& templates, TFields& fromField, bool& applyToAll)
{
    TFNToTagDialog dialog(fnfTagEditor, templates);
    // applyToAll goes in as the starting state and comes back changed, while fromField is output
    // only: the selector starts from the stored index.
    dialog.ApplyToAllCheck()->setChecked(applyToAll);
    const int result = dialog.Outcome(dialog.exec() == QDialog::Accepted);
    fromField = dialog.SelectedField();
    applyToAll = dialog.ApplyToAllCheck()->isChecked();
    if (result >= 0)
        templates = dialog.WorkingCopy();
    return result;
}
