/*
 * Edits a list of numbering templates and pastes the selected one into a catalogue list through
 * the target's FormatPaste. FItems holds the templates and the selection; the list widget and the
 * edit line are views of it that ShowTemplates and SelectionChanged refresh. Typing in the edit
 * line goes straight back into FItems and into the row's display text, while FFilling marks
 * changes made by the code itself so that they are not taken for user input. Settings are read
 * once at the end of construction and written each time Apply runs, before the paste.
 */
#include "filework/ui/NumeratorDlgEx.h"

#include "controls/KXIconTheme.h"
#include "controls/KXVCLTools.h"
#include "controls/PASpinEdit.h"
#include "filework/ui/KXSelectionTools.h"
#include "filework/ui/ToolDialogButtons.h"
#include "platform/RegIniFile.h"
#include "util/KXQuestions.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRoot = QStringLiteral("Software\\BROX\\Korvex");
const QString kSection = QStringLiteral("TNumeratorDlgEx");
const QString kFilter = QStringLiteral("Текстовые файлы (*.txt)");

// Draws a list line as rich text.
class TRichTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in two passes: the style draws the row's background and selection, then a
    // QTextDocument lays the rich text over it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString html = item.text;
        // The text is kept in html and emptied here, otherwise the style would draw the raw tags
        // underneath the formatted line.
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setDefaultFont(item.font);
        document.setHtml(html);
        QAbstractTextDocumentLayout::PaintContext context;
        // The document knows nothing of the row's state, so the colour for a selected row has to
        // be passed in by hand.
        context.palette.setColor(QPalette::Text, item.state & QStyle::State_Selected
                                                     ? item.palette.color(QPalette::HighlightedText)
                                                     : item.palette.color(QPalette::Text));
        painter->save();
        // Centres the text vertically: a document 16 high in a row 20 high starts 2 pixels down.
        // The surrounding save and restore keep this shift from moving whatever is painted next.
        painter->translate(item.rect.left() + 3, item.rect.top() + (item.rect.height() - document.size().height()) / 2);
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

// Gives the counter start and the zero count the same limits, 0 to 100000. The 1 set here lasts
// until LoadSettings puts in the stored values.
TPASpinEdit* NumberBox(QWidget* parent)
{
    auto* box = new TPASpinEdit(parent);
    box->SetMin(0);
    box->SetMax(100000);
    box->SetValue(1);
    return box;
}

} // namespace

// Keeps only the pointer to the target, so the target must outlive the dialog; with a null one
// Apply saves the settings and pastes nothing.
TNumeratorDlgEx::TNumeratorDlgEx(IKXSelectionTools* list, QWidget* parent) : QDialog(parent), FTarget(list)
{
    setWindowTitle(QStringLiteral("Вставка по шаблону"));
    auto* layout = new QVBoxLayout(this);
    auto* numbers = new QFormLayout;
    FStart = NumberBox(this);
    FZeros = NumberBox(this);
    numbers->addRow(QStringLiteral("Начальное значение счетчика"), FStart);
    numbers->addRow(QStringLiteral("Число ведущих нулей"), FZeros);
    layout->addLayout(numbers);

    auto* group = new QGroupBox(QStringLiteral("Применять шаблон"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* tools = new QToolBar(group);
    tools->setIconSize(QSize(16, 16));
    connect(tools->addAction(ThemeIcon(QStringLiteral("document-new")), QStringLiteral("Создать новый шаблон")),
            &QAction::triggered, this, [this] { AddTemplate(); });
    FDelete = tools->addAction(ThemeIcon(QStringLiteral("edit-delete")), QStringLiteral("Удалить шаблон"));
    connect(FDelete, &QAction::triggered, this, [this] { DeleteTemplate(); });
    connect(tools->addAction(ThemeIcon(QStringLiteral("document-open")), QStringLiteral("Загрузить из файла")),
            &QAction::triggered, this, [this] { LoadFromFile(); });
    connect(tools->addAction(ThemeIcon(QStringLiteral("document-save")), QStringLiteral("Сохранить в файл")),
            &QAction::triggered, this, [this] { SaveToFile(); });
    groupLayout->addWidget(tools);
    FList = new QListWidget(group);
    FList->setItemDelegate(new TRichTextDelegate(FList));
    connect(FList, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
    connect(FList, &QListWidget::itemDoubleClicked, this, [this] { Apply(); });
    groupLayout->addWidget(FList);
    auto* editRow = new QHBoxLayout;
    FEdit = new QLineEdit(QStringLiteral("/#"), group);
    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Skips text put in by SelectionChanged and text without a selected template, since there
        // is no row to update in that case.
        if (FFilling || FItems.Selected() < 0)
            return;
        FItems.SetSelectedText(text);
        FList->item(FItems.Selected())->setText(TNumeratorTemplates::DisplayLine(text));
    });
    FEditButton = new QToolButton(group);
    FEditButton->setIcon(ThemeIcon(QStringLiteral("document-edit")));
    connect(FEditButton, &QToolButton::clicked, this, [this] {
        // A cancelled question returns no value and changes nothing. An accepted text goes through
        // the edit line, whose textChanged handler then stores it in the template.
        if (const auto text = Questions().AskText(windowTitle(), QStringLiteral("Шаблон:"), FEdit->text()))
            FEdit->setText(*text);
    });
    editRow->addWidget(FEdit, 1);
    editRow->addWidget(FEditButton);
    groupLayout->addLayout(editRow);
    groupLayout->addWidget(
        new QLabel(QStringLiteral("/# - значение счетчика, /@ - максимальное значение счтетчика // - символ \"/\""), group));
    layout->addWidget(group, 1);

    FApplyButton = AddToolDialogButtons(*this, *layout, [this] { Apply(); }).Apply;
    // Has to come last: it fills the list and sets the states of the edit line, the delete action
    // and the Apply button, which must all exist by then.
    LoadSettings();
}

TNumeratorDlgEx::~TNumeratorDlgEx() = default;

// Rebuilds the list widget from FItems; to be called after each change to the list as a whole.
void TNumeratorDlgEx::ShowTemplates()
{
    // Emptying the widget can report a change of the current row, and without the flag that row
    // would overwrite the selection in FItems before it is restored below.
    FFilling = true;
    FList->clear();
    for (const QString& text : FItems.Items())
        FList->addItem(TNumeratorTemplates::DisplayLine(text));
    FList->setCurrentRow(FItems.Selected());
    FFilling = false;
    // Called directly because setCurrentRow sends no signal when the row stays the same, for
    // example -1 before and after, and the edit line and buttons would then keep their old state.
    SelectionChanged();
}

// Carries the selection from the widget to FItems and then the chosen template's text to the edit
// line, which becomes empty when nothing is selected.
void TNumeratorDlgEx::SelectionChanged()
{
    if (!FFilling)
        FItems.Select(FList->currentRow());
    // Stops the textChanged handler from writing the text just read from FItems back into it.
    FFilling = true;
    FEdit->setText(FItems.SelectedText());
    FFilling = false;
    UpdateStates();
}

void TNumeratorDlgEx::UpdateStates()
{
    const bool selected = FItems.Selected() >= 0;
    FDelete->setEnabled(selected);
    FApplyButton->setEnabled(selected);
    FEdit->setEnabled(selected);
    FEditButton->setEnabled(selected);
}

void TNumeratorDlgEx::AddTemplate()
{
    FItems.Add();
    ShowTemplates();
}

void TNumeratorDlgEx::DeleteTemplate()
{
    // The action's state mirrors the selection, so this also covers direct calls to this public
    // method while nothing is selected.
    if (!FDelete->isEnabled())
        return;
    FItems.DeleteSelected();
    ShowTemplates();
}

// Replaces the whole list instead of adding to it. SetItems drops the selection, so Apply stays
// disabled until a row is chosen.
void TNumeratorDlgEx::LoadFromFile()
{
    TKXFileQuery query;
    query.Caption = QStringLiteral("Загрузить из файла");
    query.Filter = kFilter;
    const QStringList files = Questions().ChooseFiles(query);
    if (files.isEmpty())
        return;
    QFile file(files.front());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowMessage(QStringLiteral("Не удалось прочитать файл ") + files.front(), mtError);
        return;
    }
    // A closing line break is not a template: "a\nb\n" splits into "a", "b" and an empty part, and
    // the empty part is removed. Blank lines further up stay as empty templates.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    FItems.SetItems(lines);
    ShowTemplates();
}

void TNumeratorDlgEx::SaveToFile()
{
    TKXFileQuery query;
    query.Caption = QStringLiteral("Сохранить в файл");
    query.Filter = kFilter;
    query.Save = true;
    query.ConfirmOverwrite = false;
    const QStringList files = Questions().ChooseFiles(query);
    if (files.isEmpty())
        return;
    QString name = files.front();
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".txt");
    QFile file(name);
    // Templates "a" and "b" are written as "a\nb\n", the form LoadFromFile expects. The write is
    // tried only if the file opened, and either failure leads to the same message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write((FItems.Items().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        ShowMessage(QStringLiteral("Не удалось записать файл ") + name, mtError);
    }
}

void TNumeratorDlgEx::Apply()
{
    // Runs even when nothing is selected or there is no target, so the window position and the two
    // numbers are remembered anyway.
    SaveSettings();
    if (FItems.Selected() >= 0 && FTarget)
        FTarget->FormatPaste(FEdit->text(), FStart->Value(), FZeros->Value());
}

void TNumeratorDlgEx::LoadSettings()
{
    adjustSize(); // the laid-out size, for a window without a stored placement
    try {
        LoadWindowPos(this, kRoot, kSection);
    } catch (const std::exception&) {
        // an unreadable placement leaves the window centred
    }
    const TRegIniFile ini(kRoot);
    FStart->SetValue(ini.ReadInteger(kSection, QStringLiteral("sp1"), 1));
    FZeros->SetValue(ini.ReadInteger(kSection, QStringLiteral("sp2"), 1));
    // With nothing stored the list starts with the single template "/#", and the default position
    // of -1 leaves it unselected.
    QStringList items = ini.ReadString(kSection, QStringLiteral("fmt"), QStringLiteral("/#")).split(QLatin1Char('\n'));
    if (!items.isEmpty() && items.back().isEmpty())
        items.removeLast();
    FItems.SetItems(items);
    // Must follow SetItems, which resets the selection. A stored position beyond the end of the
    // list becomes -1.
    FItems.Select(ini.ReadInteger(kSection, QStringLiteral("pos"), -1));
    ShowTemplates();
}

// One try block covers all the writes, so the first failure skips the rest, and Apply still goes
// on to paste. The cast is needed because SaveWindowPos is given a non-const window from a const
// method.
void TNumeratorDlgEx::SaveSettings() const
{
    try {
        SaveWindowPos(const_cast<TNumeratorDlgEx*>(this), kRoot, kSection);
        TRegIniFile ini(kRoot);
        ini.WriteInteger(kSection, QStringLiteral("sp1"), FStart->Value());
        ini.WriteInteger(kSection, QStringLiteral("sp2"), FZeros->Value());
        ini.WriteString(kSection, QStringLiteral("fmt"), FItems.Items().join(QLatin1Char('\n')));
        ini.WriteInteger(kSection, QStringLiteral("pos"), FItems.Selected());
    } catch (const std::exception&) {
        // a key that cannot be written skips the save
    }
}

// The dialog belongs to the window that holds the list and deletes itself on closing, so the
// returned pointer must not be used after that. The list itself has to live as long as the dialog.
TNumeratorDlgEx* ShowNumeratorDlg(IKXSelectionTools& list)
{
    auto* dialog = new TNumeratorDlgEx(&list, list.ToolsWidget() ? list.ToolsWidget()->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::Tool);
    dialog->show();
    return dialog;
}
