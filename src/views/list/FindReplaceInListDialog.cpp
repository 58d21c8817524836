/*
 * Builds the search form in code, keeps its switches and text histories in the registry and turns
 * a button click into a search. The constructor loads the stored settings, SetReplaceMode then
 * picks the find or the replace layout, and ButtonClick saves the settings, copies the controls
 * into FindReplaceOptions and starts the search when the owner is a TKXList. Closing by any route
 * passes through done, which stores the window position. The free functions at the end wrap this
 * sequence in a non-modal, self-deleting form or a modal one on the stack.
 */
#include "views/list/FindReplaceInListDialog.h"

#include "controls/KXVCLTools.h"
#include "platform/RegIniFile.h"
#include "platform/Registry.h"
#include "views/list/KXList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");
const QString SettingsKey = ProgramKey + QStringLiteral("\\TFindReplaceDlg0\\");
constexpr int HistoryLimit = 20;
const QString HistorySeparator = QStringLiteral("\r\n");

QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Replaces the drop-down entries without touching what the user has typed. Clearing the combo also
// clears its edit text, and adding items to an empty combo selects the first one, so the text is
// read first and put back last. On loading that text is empty, so the field opens blank although
// the history is filled.
void SetComboItems(QComboBox* combo, const QStringList& items)
{
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentText(text);
}

QStringList SplitHistory(const QString& text)
{
    QStringList items = text.split(HistorySeparator);
    // Splitting an empty text yields one empty entry, and a doubled separator yields another;
    // neither may show up as a history line.
    items.removeAll(QString());
    return items;
}

QComboBox* NewHistoryCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Qt would otherwise insert the typed text itself on Enter, past the duplicate check and the
    // limit of UpdateFindHistory.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

} // namespace

// Rebuilds the list from the start so that duplicates already stored are removed as well. For
// example "a", "A", "b" with the current text "c" gives "a", "b", "c". A current text that is
// already present, even in other case, keeps its old place and spelling and does not move to the
// end.
QStringList UpdateFindHistory(const QStringList& items, const QString& current)
{
    QStringList history;
    auto contains = [&history](const QString& text) { return history.contains(text, Qt::CaseInsensitive); };
    for (const QString& item : items)
        if (!contains(item))
            history << item;
    if (!current.isEmpty() && !contains(current))
        history << current;
    // With 20 stored entries and a new text the list reaches 21, and the entry at the front is
    // dropped. A longer stored list is cut down the same way.
    while (history.size() > HistoryLimit)
        history.removeFirst();
    return history;
}

TFindReplaceDlg::TFindReplaceDlg(QWidget* owner)
    : QDialog(owner ? owner->window() : nullptr, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    // The dialog's parent is the owner's top-level window, not the owner itself, so the control
    // that asked for the search is remembered in this property for ButtonClick.
    setProperty("ownerControl", QVariant::fromValue<QObject*>(owner));
    setFont(QFont(QStringLiteral("MS Shell Dlg 2")));
    auto* layout = new QVBoxLayout(this);

    auto* findRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Найти:"), this);
    ComboBox1 = NewHistoryCombo(this);
    Label1->setBuddy(ComboBox1);
    findRow->addWidget(Label1);
    findRow->addWidget(ComboBox1, 1);
    layout->addLayout(findRow);

    Panel2 = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(Panel2);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("Заменить на:"), Panel2);
    ComboBox2 = NewHistoryCombo(Panel2);
    Label2->setBuddy(ComboBox2);
    replaceRow->addWidget(Label2);
    replaceRow->addWidget(ComboBox2, 1);
    layout->addWidget(Panel2);

    auto* groups = new QGridLayout;
    GroupBox3 = new QGroupBox(QStringLiteral("Область"), this);
    // Radio buttons exclude each other among siblings of one parent. Each pair therefore gets its
    // own group box as parent; with a common parent, choosing a start position would clear the
    // scope.
    RadioButton3 = new QRadioButton(QStringLiteral("Полностью"), GroupBox3);
    RadioButton4 = new QRadioButton(QStringLiteral("Выделенное"), GroupBox3);
    RadioButton3->setChecked(true);
    auto* scope = new QVBoxLayout(GroupBox3);
    scope->addWidget(RadioButton3);
    scope->addWidget(RadioButton4);
    GroupBox4 = new QGroupBox(QStringLiteral("Начинать"), this);
    RadioButton5 = new QRadioButton(QStringLiteral("С начала"), GroupBox4);
    RadioButton6 = new QRadioButton(QStringLiteral("С текщей позиции"), GroupBox4);
    RadioButton5->setChecked(true);
    auto* start = new QVBoxLayout(GroupBox4);
    start->addWidget(RadioButton5);
    start->addWidget(RadioButton6);
    GroupBox1 = new QGroupBox(QStringLiteral("Параметры"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Полное совпадение"), GroupBox1);
    CheckBox2 = new QCheckBox(QStringLiteral("Учитывать регистр"), GroupBox1);
    auto* switches = new QVBoxLayout(GroupBox1);
    switches->addWidget(CheckBox1);
    switches->addWidget(CheckBox2);
    groups->addWidget(GroupBox3, 0, 0);
    groups->addWidget(GroupBox4, 0, 1);
    groups->addWidget(GroupBox1, 1, 0, 1, 2);
    layout->addLayout(groups);

    Panel7 = new QWidget(this);
    auto* prompt = new QHBoxLayout(Panel7);
    prompt->setContentsMargins(0, 0, 0, 0);
    CheckBox3 = new QCheckBox(QStringLiteral("Выдавать запрос на замену"), Panel7);
    CheckBox3->setChecked(true);
    prompt->addWidget(CheckBox3);
    layout->addWidget(Panel7);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Найти"), this);
    Button3 = new QPushButton(QStringLiteral("Заменить"), this);
    Button1 = new QPushButton(QStringLiteral("Отмена"), this);
    EqualizeButtonWidths({Button2, Button3, Button1});
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    // The window follows its layout's size hint, so it shrinks and grows when SetReplaceMode hides
    // or shows the replace parts.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button2, &QPushButton::clicked, this, [this] { ButtonClick(false); });
    connect(Button3, &QPushButton::clicked, this, [this] { ButtonClick(true); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // The controls must exist with their defaults by now: LoadSettings leaves them as they are
    // when the key is missing.
    LoadSettings();
    try {
        LoadWindowPos(this, ProgramKey);
    } catch (...) {
        // a damaged placement leaves the window centred
    }
}

TFindReplaceDlg::~TFindReplaceDlg() = default;

// Must run before the dialog is shown, since the constructor leaves both action buttons and the
// replace parts in place. Just one of the two action buttons stays visible, and that one also
// becomes the default for Enter.
void TFindReplaceDlg::SetReplaceMode(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("Найти и заменить") : QStringLiteral("Найти"));
    Panel2->setVisible(replace);
    Panel7->setVisible(replace);
    Button3->setVisible(replace);
    Button2->setVisible(!replace);
    Button2->setDefault(!replace);
    Button3->setDefault(replace);
    // Both combo boxes start where the wider of the shown labels ends.
    const int labels = std::max(Label1->sizeHint().width(), replace ? Label2->sizeHint().width() : 0);
    // In replace mode labels of 40 and 80 pixels both become 80 wide; in find mode the hidden
    // second label does not count and the first keeps 40.
    Label1->setFixedWidth(labels);
    Label2->setFixedWidth(labels);
    adjustSize();
}

void TFindReplaceDlg::LoadSettings()
{
    TRegistry registry;
    if (!registry.KeyExists(SettingsKey))
        return;
    const TRegIniFile ini(SettingsKey);
    const bool global = ini.ReadBool(QString(), QStringLiteral("GlobalScope"), true);
    // Both buttons of a pair have to be set. Qt refuses to uncheck the checked button of an
    // exclusive group, so a stored false takes effect only when the other button is checked on the
    // next line.
    RadioButton3->setChecked(global);
    RadioButton4->setChecked(!global);
    const bool fromBegin = ini.ReadBool(QString(), QStringLiteral("FromBegin"), true);
    RadioButton5->setChecked(fromBegin);
    RadioButton6->setChecked(!fromBegin);
    CheckBox1->setChecked(ini.ReadBool(QString(), QStringLiteral("Whole"), false));
    CheckBox2->setChecked(ini.ReadBool(QString(), QStringLiteral("SaseSens"), false));
    CheckBox3->setChecked(ini.ReadBool(QString(), QStringLiteral("ReplacePromt"), true));
    SetComboItems(ComboBox1, SplitHistory(ini.ReadString(QString(), QStringLiteral("F"), QString())));
    SetComboItems(ComboBox2, SplitHistory(ini.ReadString(QString(), QStringLiteral("R"), QString())));
}

// The value names must match those in LoadSettings letter for letter, odd spellings included, or
// settings already stored would no longer be found.
void TFindReplaceDlg::SaveSettings()
{
    TRegIniFile ini(SettingsKey);
    ini.WriteBool(QString(), QStringLiteral("GlobalScope"), RadioButton3->isChecked());
    ini.WriteBool(QString(), QStringLiteral("FromBegin"), RadioButton5->isChecked());
    ini.WriteBool(QString(), QStringLiteral("Whole"), CheckBox1->isChecked());
    ini.WriteBool(QString(), QStringLiteral("SaseSens"), CheckBox2->isChecked());
    ini.WriteBool(QString(), QStringLiteral("ReplacePromt"), CheckBox3->isChecked());
    const QStringList finds = UpdateFindHistory(ComboItems(ComboBox1), ComboBox1->currentText());
    const QStringList replaces = UpdateFindHistory(ComboItems(ComboBox2), ComboBox2->currentText());
    // The combos get the updated histories too, so the dialog and the registry agree if it is used
    // again before it is destroyed.
    SetComboItems(ComboBox1, finds);
    SetComboItems(ComboBox2, replaces);
    ini.WriteString(QString(), QStringLiteral("F"), finds.join(HistorySeparator));
    ini.WriteString(QString(), QStringLiteral("R"), replaces.join(HistorySeparator));
}

// Runs the whole action of either button. The form is hidden first so that it does not cover the
// list during the search, and accept comes last, after the options are complete, because a modal
// caller copies them once exec returns.
void TFindReplaceDlg::ButtonClick(bool replace)
{
    hide();
    SaveSettings();
    TBinFindReplaceOptions& options = FindReplaceOptions.BinOpt;
    options.FromCursor = RadioButton6->isChecked();
    options.SelOnly = RadioButton4->isChecked();
    options.WholeWord = CheckBox1->isChecked();
    options.CaceSens = CheckBox2->isChecked();
    options.ReplacePromt = CheckBox3->isChecked();
    options.DoReplace = replace;
    // SaveSettings has refilled both combos by this point; the texts are still the typed ones
    // because SetComboItems restores them.
    FindReplaceOptions.FindString = ComboBox1->currentText();
    FindReplaceOptions.ReplaceString = ComboBox2->currentText();
    // The cast gives null for no owner or for one that is not a TKXList; the dialog then just
    // records the options.
    if (auto* list = qobject_cast<TKXList*>(property("ownerControl").value<QObject*>())) {
        if (replace && list->WorkMode() != wmEditor) {
            list->SetWorkMode(wmEditor);
            const std::vector<int> visible = list->VisibleColumns();
            // The focus moves to the first column that VisibleColumns returns, within the same
            // row. NoUpdate leaves the selection alone, which a search limited to the selection
            // depends on. A list already in editor mode keeps its current cell.
            if (!visible.empty() && list->currentIndex().isValid())
                list->selectionModel()->setCurrentIndex(list->currentIndex().siblingAtColumn(visible.front()),
                                                        QItemSelectionModel::NoUpdate);
        }
        list->FindFirst(FindReplaceOptions);
    }
    accept();
}

// Reached by accept and reject alike, so the position is stored even on cancel, whereas the search
// settings are stored by ButtonClick alone.
void TFindReplaceDlg::done(int result)
{
    try {
        SaveWindowPos(this, ProgramKey);
    } catch (...) {
        // the placement is a convenience: a registry that refuses it loses nothing else
    }
    QDialog::done(result);
    // Only dialogs from ShowNonModal carry this attribute. The modal one lives on the stack and
    // must not be deleted this way.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

namespace {

// The returned dialog deletes itself after closing, so a caller must not use the pointer beyond
// that.
TFindReplaceDlg* ShowNonModal(QWidget* owner, bool replace, std::function<void()> onOk)
{
    auto* dialog = new TFindReplaceDlg(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->FOnOk = std::move(onOk);
    dialog->SetReplaceMode(replace);
    dialog->show();
    return dialog;
}

bool ExecuteModal(QWidget* owner, TFindReplaceOptions& options, bool replace)
{
    TFindReplaceDlg dialog(owner);
    dialog.SetReplaceMode(replace);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The options are overwritten on cancel too, with values the controls were not copied into, so
    // the caller has to check the returned flag before using them.
    options = dialog.FindReplaceOptions;
    if (!replace)
        options.BinOpt.DoReplace = false;
    return ok;
}

} // namespace

TFindReplaceDlg* ShowFindReplaceDialog(QWidget* owner, std::function<void()> onOk)
{
    return ShowNonModal(owner, true, std::move(onOk));
}

TFindReplaceDlg* ShowFindDialog(QWidget* owner, std::function<void()> onOk)
{
    return ShowNonModal(owner, false, std::move(onOk));
}

bool ExecuteFindDialog(QWidget* owner, TFindReplaceOptions& options)
{
    return ExecuteModal(owner, options, false);
}

bool ExecuteFindReplaceDialog(QWidget* owner, TFindReplaceOptions& options)
{
    return ExecuteModal(owner, options, true);
}
