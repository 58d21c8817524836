/*
 * Edits the tags of several files at once through one row of widgets per field, on top of a model
 * that groups the items by a master field. Typing only marks a row as pending; UpdateSource moves
 * pending texts into the model and UpdateEditors fills the rows from it again. Commands therefore
 * call UpdateSource, change the model, then call UpdateEditors, because the refill drops whatever
 * is still pending. FCurItemIndex is the group shown, or -1 for none. Writing and undoing a write
 * report back through AfterWrite.
 */
#include "filework/ui/FileEditorFrame.h"

#include "controls/KXIconTheme.h"
#include "filework/KXViewServices.h"
#include "filework/ui/FNToTagDialog.h"
#include "filework/ui/StringCutDlg.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringListModel>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One entry of a row's tools menu. Mode is handed to the model's ChangeCase unchanged; Name is
// both the menu text and the action named in the confirmation.
struct TCaseCommand
{
    uint8_t Mode;
    const char16_t* Name;
};

constexpr TCaseCommand kCaseCommands[] = {
    {2, u"ВСЕ ЗАГЛАВНЫЕ"},
    {3, u"все прописные"},
    {4, u"Первая буква заглавная"},
    {5, u"Первая Буква Каждого Слова Заглавная"},
    {6, u"Преобразование регистра в зависимости от строки"},
    {7, u"Транслитерация"},
    {8, u"Обратная транслитерация"},
};

// The questions contain <b> markup, so inserted text must be escaped: a search for "a<b" is shown
// as typed instead of being read as a tag.
QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

TFileEditorFrame::TFileEditorFrame(TCustomKXDataSet& dataSet, const TDBFieldIDList& items, TFields masterField,
                                   const TFieldSet& fields, QWidget* parent)
    : QWidget(parent), FModel(std::make_unique<TFileEditorModel>(dataSet, items, masterField, fields))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order matters: BuildEditor may add buttons to the tool bar, and UpdateEnabledStates
    // touches the write actions made here as well as the rows made later.
    BuildToolBar();
    layout->addWidget(FToolBar);
    BuildSelector();
    BuildEditor(fields);
    BindModel();
    LoadConfig();
    UpdateEnabledStates();
    // SetCurItemIndex returns early when the index does not change, so the editors are filled
    // explicitly afterwards.
    SetCurItemIndex(FModel->GroupCount() > 0 ? 0 : -1);
    UpdateEditors();
}

TFileEditorFrame::~TFileEditorFrame() = default;

void TFileEditorFrame::BindModel()
{
    // The callback belongs to the model object, so it must be set again whenever FModel is
    // replaced. Typed text is stored before the refill, otherwise it would be lost.
    FModel->OnParentChanged = [this] {
        UpdateSource();
        UpdateEditors();
    };
}

bool TFileEditorFrame::SetItems(const TDBFieldIDList& items)
{
    // The model is not replaced while it is writing; false tells the caller that the old items are
    // still shown.
    if (FModel->IsWriting())
        return false;
    // The new model is complete before the assignment destroys the old one, so the old one can
    // still supply the data set and the master field.
    FModel = std::make_unique<TFileEditorModel>(FModel->DataSet(), items, FModel->MasterField(), EditorFields());
    BindModel();
    // With -1 the following SetCurItemIndex(0) sees a change and loads the first group. For an
    // empty list it stays at -1 and returns early, which is why UpdateEditors follows.
    FCurItemIndex = -1;
    FillSelector();
    SetCurItemIndex(0);
    UpdateEditors();
    SetDataIsChanged(false);
    return true;
}

void TFileEditorFrame::BuildToolBar()
{
    FToolBar = new QToolBar(this);
    FToolBar->setIconSize(QSize(16, 16));
    auto add = [this](const char* icon, const QString& hint, std::function<void()> run) {
        QAction* action = FToolBar->addAction(ThemeIcon(QString::fromLatin1(icon)), hint);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    // Both editor kinds have the same slots for their own history and the clipboard.
    auto onFocusedEditor = [this](const char* slot) {
        // Looks up the focus when the command runs, not when it is made, and calls the slot by
        // name. RowOf keeps the call to the field editors, which are known to have these slots.
        return [this, slot] {
            if (RowOf(focusWidget()))
                QMetaObject::invokeMethod(focusWidget(), slot);
        };
    };
    add("edit-undo", QStringLiteral("Отменить"), onFocusedEditor("undo"));
    add("edit-redo", QStringLiteral("Повторить"), onFocusedEditor("redo"));
    QAction* restore = add("document-revert", QStringLiteral("Востановить исходные данные"), [this] { Restore(false); });
    auto* restoreMenu = new QMenu(this);
    connect(restoreMenu->addAction(QStringLiteral("Востановить для всех")), &QAction::triggered, this,
            [this] { Restore(true); });
    restore->setMenu(restoreMenu);
    // Typed text goes into the model first; the editors are refilled from the callback given to
    // Reread.
    add("view-refresh", QStringLiteral("Перечитать тег"), [this] {
        UpdateSource();
        FModel->Reread(FCurItemIndex, [this] { UpdateEditors(); });
    });
    FToolBar->addSeparator();
    add("edit-cut", QStringLiteral("Вырезать"), onFocusedEditor("cut"));
    add("edit-copy", QStringLiteral("Копировать"), onFocusedEditor("copy"));
    add("edit-paste", QStringLiteral("Вставить"), onFocusedEditor("paste"));
    FToolBar->addSeparator();
    FTagTemplates = FModel->DataSet().TagFormatList();
    QAction* fnToTag = add("document-import", QStringLiteral("Получить тег из имени файла"), [this] { PickFNToTag(); });
    auto* templates = new QMenu(this);
    // Filled anew at each opening, because PickFNToTag can change FTagTemplates. An entry uses the
    // file path and the current group only, without opening the dialog.
    connect(templates, &QMenu::aboutToShow, this, [this, templates] {
        templates->clear();
        for (const QString& shablon : FTagTemplates)
            connect(templates->addAction(shablon), &QAction::triggered, this,
                    [this, shablon] { DoFNToTag(shablon, fkxFilePath, false); });
    });
    fnToTag->setMenu(templates);
    if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(fnToTag)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    QAction* find = add("edit-find", QStringLiteral("Найти"), [this] { Find(false); });
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* replace = add("edit-find-replace", QStringLiteral("Найти и заменить"), [this] { Find(true); });
    replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // F3 has no button, so the action is added to the frame itself for its shortcut to work.
    auto* findNext = new QAction(this);
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(findNext, &QAction::triggered, this, [this] { FindNext(); });
    addAction(findNext);
    add("format-text-strikethrough", QStringLiteral("Обрезать строки"), [this] { ShowStringCutDlg(*this); });
    add("media-album-cover", QStringLiteral("Обложка альбома"), [this] { FModel->EditAlbumArt(FCurItemIndex); });
    FToolBar->addSeparator();
    FWriteAction = add("document-save", QStringLiteral("Записать теги в файлы"), [this] { WriteTags(); });
    if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(FWriteAction))) {
        FWriteAction->setIconText(QStringLiteral("Записать"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    FUndoWriteAction = add("edit-undo-history", QStringLiteral("Отменить запись"), [this] { UndoWrite(); });
}

void TFileEditorFrame::BuildSelector()
{
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    FPrevAction = bar->addAction(ThemeIcon(QStringLiteral("go-previous")), QStringLiteral("Предыдущий"));
    FPrevAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    // No range check is needed here or for the next button, since SetCurItemIndex clamps the
    // index.
    connect(FPrevAction, &QAction::triggered, this, [this] { SetCurItemIndex(FCurItemIndex - 1); });
    FFileDropList = new QComboBox(bar);
    FFileDropList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FFileDropList->setMinimumContentsLength(30);
    FFileDropList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // activated comes from a choice by the user, not from setCurrentIndex, so SetCurItemIndex and
    // FillSelector can set the box without calling themselves back.
    connect(FFileDropList, &QComboBox::activated, this, [this](int index) { SetCurItemIndex(index); });
    bar->addWidget(FFileDropList);
    FNextAction = bar->addAction(ThemeIcon(QStringLiteral("go-next")), QStringLiteral("Следующий"));
    FNextAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(FNextAction, &QAction::triggered, this, [this] { SetCurItemIndex(FCurItemIndex + 1); });
    FGroupLabel = new QLabel(bar);
    bar->addWidget(FGroupLabel);
    QAction* explorer = bar->addAction(ThemeIcon(QStringLiteral("system-file-manager")), QStringLiteral("Показать в проводнике"));
    connect(explorer, &QAction::triggered, this, [this] {
        // Only a missing file is reported here; other results give no message.
        if (FCurItemIndex >= 0 && FModel->ShowInExplorer(FCurItemIndex) == TFileEditorModel::erMissing) {
            TKXMessage message;
            message.Text = QStringLiteral("Файл не найден");
            message.Caption = QStringLiteral("Ошибка запуска проводника");
            message.Type = mtWarning;
            Questions().AskMessage(message);
        }
    });
    layout()->addWidget(bar);
    FillSelector();
}

void TFileEditorFrame::BuildEditor(const TFieldSet& fields)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FRowsPanel = new QWidget(scroll);
    auto* grid = new QGridLayout(FRowsPanel);
    grid->setContentsMargins(6, 10, 6, 6);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    int number = 0;
    for (TFields field : fields) {
        auto row = std::make_unique<TFieldEditorRow>();
        // The handlers below keep this raw pointer. It stays valid while FEditors grows, because
        // the vector moves the unique_ptr and not the row it owns.
        TFieldEditorRow* r = row.get();
        r->Field = field;
        r->CheckBox = new QCheckBox(QStringLiteral("%1. %2").arg(++number).arg(FieldCaption(field)), FRowsPanel);
        r->CheckBox->setChecked(true);
        connect(r->CheckBox, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
        // Filling the editors in UpdateEditors also fires the change signals; IsInternalChange
        // keeps that from counting as an edit by the user.
        auto typed = [this, r] {
            if (IsInternalChange)
                return;
            r->Pending = true;
            SetDataIsChanged(true);
        };
        if (IsMultiLineEditorField(field)) {
            auto* text = new QPlainTextEdit(FRowsPanel);
            text->setFixedHeight(text->fontMetrics().lineSpacing() * 6 + 10);
            // Tab moves on to the next widget instead of being typed into the text.
            text->setTabChangesFocus(true);
            connect(text, &QPlainTextEdit::textChanged, this, typed);
            r->Editor = text;
        } else {
            auto* line = new QLineEdit(FRowsPanel);
            // The pattern also matches an empty text, so a number can be cleared.
            if (IsNumericEditorField(field))
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), line));
            connect(line, &QLineEdit::textChanged, this, typed);
            // The completer starts with an empty list, and PrepareCompletion fills it when the
            // editor first gets the focus, so values of unused fields are not fetched.
            if (OffersValueList(field)) {
                auto* completer = new QCompleter(new QStringListModel(line), line);
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                completer->setFilterMode(Qt::MatchStartsWith);
                line->setCompleter(completer);
            }
            r->Editor = line;
        }
        // Needed for the key navigation between rows and for filling the completer on focus.
        r->Editor->installEventFilter(this);
        r->ToolBar = new QWidget(FRowsPanel);
        auto* tools = new QHBoxLayout(r->ToolBar);
        tools->setContentsMargins(0, 0, 0, 0);
        tools->setSpacing(0);
        r->CopyToAllButton = new QToolButton(r->ToolBar);
        r->CopyToAllButton->setIcon(ThemeIcon(QStringLiteral("edit-copy")));
        r->CopyToAllButton->setToolTip(QStringLiteral("Копировать во все редактируемые"));
        r->CopyToAllButton->setAutoRaise(true);
        connect(r->CopyToAllButton, &QToolButton::clicked, this, [this, r] { CopyToAll(*r); });
        tools->addWidget(r->CopyToAllButton);
        r->ToolsButton = new QToolButton(r->ToolBar);
        r->ToolsButton->setIcon(ThemeIcon(QStringLiteral("format-text-capitalize")));
        r->ToolsButton->setToolTip(QStringLiteral("Инструменты"));
        r->ToolsButton->setAutoRaise(true);
        r->ToolsButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(r->ToolsButton);
        for (const TCaseCommand& command : kCaseCommands) {
            const QString name = QString::fromUtf16(command.Name);
            connect(menu->addAction(name), &QAction::triggered, this,
                    [this, r, mode = command.Mode, name] { RunCaseTool(*r, mode, name); });
        }
        r->ToolsButton->setMenu(menu);
        tools->addWidget(r->ToolsButton);
        // Disables the whole strip for a field that cannot be edited. UpdateEnabledStates switches
        // only the buttons inside, and these stay disabled as long as their parent is.
        r->ToolBar->setEnabled(IsEditableEditorField(field));
        const int at = grid->rowCount();
        grid->addWidget(r->CheckBox, at, 0, Qt::AlignTop);
        grid->addWidget(r->Editor, at, 1);
        grid->addWidget(r->ToolBar, at, 2, Qt::AlignTop);
        // The row joins FEditors only when its widgets exist, since the loops over FEditors use
        // them without null checks.
        FEditors.push_back(std::move(row));
    }
    if (FEditors.size() == 1) {
        // One field: the editor fills the frame and its buttons join the main tool bar.
        TFieldEditorRow& only = *FEditors.front();
        only.CheckBox->hide();
        FToolBar->addSeparator();
        FToolBar->addWidget(only.ToolBar);
    }
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(FRowsPanel);
    layout()->addWidget(scroll);
}

// Gives null for a field that has no row in this frame.
TFieldEditorRow* TFileEditorFrame::GetEditor(TFields field) const
{
    for (const auto& row : FEditors)
        if (row->Field == field)
            return row.get();
    return nullptr;
}

// Takes the rows whether ticked or not; EnabledFields gives the ticked ones. StringCut and Restore
// work on this set, while search, replace and filling from the file name respect the ticks.
TFieldSet TFileEditorFrame::EditorFields() const
{
    TFieldSet fields;
    for (const auto& row : FEditors)
        fields.push_back(row->Field);
    return fields;
}

QString TFileEditorFrame::EditorText(const TFieldEditorRow& row) const
{
    if (auto* line = qobject_cast<QLineEdit*>(row.Editor))
        return line->text();
    // The cast relies on BuildEditor making just two kinds of editor, QLineEdit and
    // QPlainTextEdit.
    return static_cast<QPlainTextEdit*>(row.Editor)->toPlainText();
}

void TFileEditorFrame::SetEditorText(TFieldEditorRow& row, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(row.Editor))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(row.Editor)->setPlainText(text);
}

// Listeners are told only when the flag flips, so typing ten characters calls OnDataChange once.
void TFileEditorFrame::SetDataIsChanged(bool value)
{
    if (FChangeFlag == value)
        return;
    FChangeFlag = value;
    if (OnDataChange)
        OnDataChange(this);
}

void TFileEditorFrame::SetCurItemIndex(int index)
{
    // With five groups, 7 becomes 4 and -1 becomes 0; without groups the result is -1 whatever was
    // asked.
    index = FModel->GroupCount() == 0 ? -1 : std::clamp(index, 0, FModel->GroupCount() - 1);
    if (index == FCurItemIndex)
        return;
    // Must run before FCurItemIndex changes: the pending texts belong to the group being left and
    // would otherwise be stored in the new one.
    UpdateSource();
    FCurItemIndex = index;
    FFileDropList->setCurrentIndex(index);
    UpdateEditors();
    if (OnCurItemChange)
        OnCurItemChange(this);
}

void TFileEditorFrame::SetMasterField(TFields field)
{
    // Typed text is stored while the index still refers to the old grouping. Afterwards -1 makes
    // SetCurItemIndex load the first new group even if the old index was 0.
    UpdateSource();
    FModel->SetMasterField(field);
    FCurItemIndex = -1;
    FillSelector();
    SetCurItemIndex(0);
    UpdateEnabledStates();
}

void TFileEditorFrame::FillSelector()
{
    FFileDropList->clear();
    for (int g = 0; g < FModel->GroupCount(); ++g)
        FFileDropList->addItem(FModel->GroupTitle(g));
    // clear and addItem change the box's own index, so the current group is set again.
    FFileDropList->setCurrentIndex(FCurItemIndex);
}

void TFileEditorFrame::UpdateSource()
{
    bool changed = false;
    for (const auto& row : FEditors) {
        if (!row->Pending)
            continue;
        row->Pending = false;
        // SetValue stands on the left of || on purpose: with changed first, short-circuiting would
        // skip the remaining rows after the first change and lose their edits.
        changed = FModel->SetValue(FCurItemIndex, row->Field, EditorText(*row)) || changed;
    }
    // Nothing is regrouped when the model reports no real change, for instance after typing a
    // character and removing it again, provided SetValue compares the values.
    if (!changed)
        return;
    // An edit of the master field regroups the items; the edited group stays shown.
    const QString title = FModel->GroupTitle(FCurItemIndex);
    const int keep = FModel->RebuildGroups(FModel->Value(FCurItemIndex, FModel->MasterField()));
    // If the shown group was "A" and its master field was edited to "B", the title found at keep
    // is now "B"; the index follows and the selector is refilled. An edit of another field leaves
    // the title equal and the selector alone.
    if (FModel->GroupCount() > 0 && FModel->GroupTitle(keep) != title) {
        FCurItemIndex = keep;
        FillSelector();
    }
    UpdateCommands();
}

void TFileEditorFrame::UpdateEditors()
{
    // Must enclose the whole loop, or each SetEditorText would mark its row as pending and the
    // frame as changed.
    IsInternalChange = true;
    for (const auto& row : FEditors) {
        const bool mixed = FModel->IsMixed(FCurItemIndex, row->Field);
        SetEditorText(*row, FModel->Value(FCurItemIndex, row->Field));
        // Text not yet passed through UpdateSource is dropped here, so callers that want to keep
        // it must store it first.
        row->Pending = false;
        QFont font = row->Editor->font();
        // Italics and the tool tip mark a value that differs within the group.
        font.setItalic(mixed);
        row->Editor->setFont(font);
        row->Editor->setToolTip(mixed ? QStringLiteral("У файлов группы разные значения; показано значение первого. "
                                                       "Без правки каждый файл сохранит своё.")
                                      : QString());
        // The undo history is emptied so that undo cannot bring the text of the previously shown
        // group into this one.
        if (auto* text = qobject_cast<QPlainTextEdit*>(row->Editor))
            text->document()->clearUndoRedoStacks();
        else if (auto* line = qobject_cast<QLineEdit*>(row->Editor))
            line->setModified(false);
    }
    IsInternalChange = false;
    const int count = FModel->GroupCount();
    FPrevAction->setEnabled(FCurItemIndex > 0);
    FNextAction->setEnabled(FCurItemIndex >= 0 && FCurItemIndex + 1 < count);
    // Shown counting from one: index 0 of five groups reads 1 of 5, and -1 without groups reads 0
    // of 0.
    FGroupLabel->setText(QStringLiteral("   %1 %2 из %3  ")
                             .arg(FieldCaption(FModel->MasterField()))
                             .arg(FCurItemIndex + 1)
                             .arg(count));
    UpdateEnabledStates();
}

void TFileEditorFrame::UpdateEnabledStates()
{
    const bool hasGroup = FCurItemIndex >= 0;
    for (const auto& row : FEditors) {
        const bool on = row->CheckBox->isChecked();
        row->Editor->setEnabled(on && hasGroup);
        row->CopyToAllButton->setEnabled(on && hasGroup);
        row->CopyToAllButton->setVisible(FModel->GroupCount() > 2);
        // The case and transliteration tools are offered for text fields, not for numbers or
        // dates.
        const bool plain = !IsNumericEditorField(row->Field) && !IsDateEditorField(row->Field);
        row->ToolsButton->setEnabled(on && plain);
        row->ToolsButton->setVisible(plain);
    }
    UpdateCommands();
}

// Reads both states from the model, so it has to be called after anything that may change them:
// edits, the start of a write and its end.
void TFileEditorFrame::UpdateCommands()
{
    FWriteAction->setEnabled(!FModel->IsWriting());
    FUndoWriteAction->setEnabled(FModel->CanUndo());
}

TModalResult TFileEditorFrame::AskAt(QWidget* at, const QString& text, TMsgDlgButtons buttons,
                                     TMsgDlgBtn defaultButton) const
{
    TKXMessage message;
    message.Text = text;
    message.Type = mtConfirmation;
    message.Buttons = buttons;
    message.DefaultButton = defaultButton;
    // The question points at the widget only when that is visible; Restore passes null and gets a
    // question without a place.
    if (at && at->isVisible())
        message.PointAt = QRect(at->mapToGlobal(QPoint(0, 0)), at->size());
    return Questions().AskMessage(message);
}

void TFileEditorFrame::CopyToAll(TFieldEditorRow& row)
{
    // Stores the typed text before the question, so that the model and the editor agree on the
    // value that will be copied.
    UpdateSource();
    row.Editor->setFocus();
    if (AskAt(row.Editor, QStringLiteral("Копировать текущее значение во все редактируемые файлы?"),
              mbYes | mbNo | mbCancel, mbNo) != mrYes)
        return;
    if (FModel->CopyToAll(row.Field, EditorText(row)))
        SetDataIsChanged(true);
    // The copied field may be the master field, in which case groups merge; the index, the
    // selector and the editors are therefore all renewed.
    FCurItemIndex = FModel->RebuildGroups(FModel->GroupTitle(FCurItemIndex));
    FillSelector();
    UpdateEditors();
}

void TFileEditorFrame::RunCaseTool(TFieldEditorRow& row, uint8_t mode, const QString& name)
{
    // No is the default, because the action reaches all the files and not just the group shown.
    // Text still being typed is stored only after Yes, just before the change.
    if (AskAt(row.Editor,
              QStringLiteral("Выполнить действие <b>\"") + Escaped(name) +
                  QStringLiteral("\"</b> для всех редактируемых файлов?"),
              mbYes | mbNo | mbCancel, mbNo) != mrYes)
        return;
    UpdateSource();
    if (FModel->ChangeCase(row.Field, mode))
        SetDataIsChanged(true);
    UpdateEditors();
}

// Unlike DoFNToTag, this passes on the fields of unticked rows too.
void TFileEditorFrame::StringCut(int leftCut, int rightCut, bool doTrim)
{
    UpdateSource();
    if (FModel->StringCut(leftCut, rightCut, doTrim, EditorFields()))
        SetDataIsChanged(true);
    UpdateEditors();
}

void TFileEditorFrame::DoFNToTag(const QString& shablon, TFields fromField, bool applyToAll)
{
    UpdateSource();
    try {
        if (FModel->DoFNToTag(shablon, fromField, FCurItemIndex, applyToAll, EnabledFields()))
            SetDataIsChanged(true);
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("Шаблон не подходит: ") + shablon, mtWarning);
    }
    UpdateEditors();
}

void TFileEditorFrame::Restore(bool all)
{
    // Only the reset of all the files asks first; resetting the current group happens at once.
    if (all && AskAt(nullptr,
                     QStringLiteral("Вы действительно хотите отменить редактирование и вернуть исходные значения "
                                    "полей для всех редактируемых файлов?"),
                     mbYes | mbNo, mbNo) != mrYes)
        return;
    UpdateSource();
    // A group of -1 stands for all groups. EditorFields is passed, so unticked rows are restored
    // as well.
    FModel->Restore(all ? -1 : FCurItemIndex, EditorFields());
    UpdateEditors();
}

TFieldSet TFileEditorFrame::EnabledFields() const
{
    TFieldSet fields;
    for (const auto& row : FEditors)
        if (row->CheckBox->isChecked())
            fields.push_back(row->Field);
    return fields;
}

void TFileEditorFrame::Find(bool replace)
{
    const QString caption = replace ? QStringLiteral("Найти и заменить") : QStringLiteral("Найти");
    const auto find = Questions().AskText(caption, QStringLiteral("Найти:"), FFindString);
    if (!find || find->isEmpty())
        return;
    FFindString = *find;
    if (replace) {
        const auto with = Questions().AskText(caption, QStringLiteral("Заменить на:"), FReplaceString);
        // Only cancelling stops here. An empty replacement is accepted and removes the
        // occurrences.
        if (!with)
            return;
        FReplaceString = *with;
    }
    const TFileEditorModel::TFindPlace start = FindReplaceOptions.FromCursor ? CursorPlace()
                                                                             : TFileEditorModel::TFindPlace{};
    UpdateSource();
    // Remembered so that the search can return to this group when nothing further is found or the
    // replacing is over.
    FFindStart = FCurItemIndex;
    FFindPlace = start;
    if (!replace) {
        FindNext();
        return;
    }
    // With the prompt each occurrence is asked about. Without it ReplaceAll gets only the group of
    // the starting place, not its field or position.
    if (FindReplaceOptions.ReplacePrompt) {
        ReplaceWithPrompt();
    } else if (FModel->ReplaceAll(FFindString, FReplaceString, FindReplaceOptions.CaseSens,
                                  FindReplaceOptions.WholeWord, EnabledFields(), FFindPlace.Group)) {
        SetDataIsChanged(true);
        UpdateEditors();
    }
    // The prompted replacing may have moved to another group, so the view goes back to where it
    // began.
    SetCurItemIndex(FFindStart);
}

TFileEditorModel::TFindPlace TFileEditorFrame::CursorPlace() const
{
    // Falls back to the start of the current group when no field editor has the focus or its row
    // is unticked.
    TFileEditorModel::TFindPlace place{std::max(0, FCurItemIndex), 0, 0};
    const TFieldEditorRow* row = FocusedRow();
    if (!row)
        return place;
    const TFieldSet fields = EnabledFields();
    const auto at = std::find(fields.begin(), fields.end(), row->Field);
    if (at == fields.end())
        return place;
    // An index into the ticked fields, not a field number: with the first and third rows ticked
    // and the cursor in the third, it is 1. The search must use the same set of fields.
    place.Field = int(at - fields.begin());
    if (auto* line = qobject_cast<QLineEdit*>(row->Editor))
        place.Pos = line->hasSelectedText() ? line->selectionEnd() : line->cursorPosition();
    else
        place.Pos = static_cast<QPlainTextEdit*>(row->Editor)->textCursor().selectionEnd();
    return place;
}

void TFileEditorFrame::PrepareCompletion(TFieldEditorRow& row)
{
    auto* line = qobject_cast<QLineEdit*>(row.Editor);
    QCompleter* completer = line ? line->completer() : nullptr;
    // The values are fetched once per editor; the "filled" property makes later focus changes
    // cheap, and the list is not refreshed after that.
    if (!completer || completer->property("filled").toBool())
        return;
    static_cast<QStringListModel*>(completer->model())->setStringList(FModel->FieldValues(row.Field));
    completer->setProperty("filled", true);
}

void TFileEditorFrame::PickFNToTag()
{
    if (FCurItemIndex < 0)
        return;
    TFields fromField = fkxFilePath;
    bool applyToAll = false;
    const int chosen = ShowFNToTagForEditor(FTagTemplates, fromField, applyToAll);
    // Both -1 (nothing chosen) and -10 (cancelled) fail this test. The dialog edits FTagTemplates
    // through the reference, so the index fits the edited list.
    if (chosen >= 0 && chosen < FTagTemplates.size())
        DoFNToTag(FTagTemplates[chosen], fromField, applyToAll);
}

bool TFileEditorFrame::ShowNextOccurrence()
{
    // The model is what gets searched, so typed text must be in it first.
    UpdateSource();
    // One copy of the set serves both the search and the lookup below, because FFindPlace.Field is
    // an index into it.
    const TFieldSet fields = EnabledFields();
    if (!FModel->FindNext(FFindString, FindReplaceOptions.CaseSens, FindReplaceOptions.WholeWord, fields, FFindPlace))
        return false;
    // Comes before the selection, since changing the group refills the editors and would undo it.
    SetCurItemIndex(FFindPlace.Group);
    TFieldEditorRow* row = GetEditor(fields[size_t(FFindPlace.Field)]);
    row->Editor->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(row->Editor)) {
        line->setSelection(FFindPlace.Pos, int(FFindString.size()));
    } else {
        auto* text = static_cast<QPlainTextEdit*>(row->Editor);
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(FFindPlace.Pos);
        // KeepAnchor turns the move into a selection: a match of length 3 at position 4 selects
        // from 4 to 7.
        cursor.setPosition(FFindPlace.Pos + int(FFindString.size()), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }
    return true;
}

void TFileEditorFrame::FindNext()
{
    // F3 before any search has nothing to look for.
    if (FFindString.isEmpty())
        return;
    if (ShowNextOccurrence()) {
        FFindPlace.Pos += int(FFindString.size()); // F3 goes on after this one
        return;
    }
    SetCurItemIndex(FFindStart); // nothing further: back where the search began
}

void TFileEditorFrame::ReplaceWithPrompt()
{
    while (ShowNextOccurrence()) {
        TFieldEditorRow& row = *GetEditor(EnabledFields()[size_t(FFindPlace.Field)]);
        const TModalResult answer =
            AskAt(row.Editor, QStringLiteral("Заменить это вхождение <b>") + Escaped(FFindString) + QStringLiteral("</b>?"),
                  mbYes | mbNo | mbYesToAll | mbCancel, mbNo);
        if (answer == mrYes) {
            // Setting the text fires the change handler, which marks the row as pending, so the
            // UpdateSource below carries the replacement into the model.
            SetEditorText(row, EditorText(row).replace(FFindPlace.Pos, FFindString.size(), FReplaceString));
            UpdateSource();
            SetDataIsChanged(true);
            // Skips the inserted text, so it is not searched again: replacing "a" with "aa" at
            // position 3 goes on at 5. Without this the loop might not end.
            FFindPlace.Pos += int(FReplaceString.size());
        } else if (answer == mrNo) {
            FFindPlace.Pos += int(FFindString.size());
        } else {
            // Yes to all hands the rest to the model, starting with the current group. Cancelling
            // changes nothing more, but replacements already confirmed stay.
            if (answer == mrYesToAll &&
                FModel->ReplaceAll(FFindString, FReplaceString, FindReplaceOptions.CaseSens,
                                   FindReplaceOptions.WholeWord, EnabledFields(), FFindPlace.Group))
                SetDataIsChanged(true);
            break;
        }
    }
    // ReplaceAll changes the model alone, so the shown texts have to be read again.
    UpdateEditors();
}

void TFileEditorFrame::WriteTags()
{
    UpdateSource();
    // UpdateCommands runs when Write returns true and switches the write button according to
    // IsWriting; AfterWrite refreshes it again through UpdateEditors.
    if (FModel->Write([this](const TFileEditorWriteResult& result) { AfterWrite(result); }))
        UpdateCommands();
}

void TFileEditorFrame::UndoWrite()
{
    UpdateSource();
    if (FModel->Undo([this](const TFileEditorWriteResult& result) { AfterWrite(result); }))
        UpdateCommands();
}

void TFileEditorFrame::AfterWrite(const TFileEditorWriteResult& result)
{
    // Asks the model instead of clearing the flag, so the frame still counts as changed if edits
    // remain after the write. OnWriteDone comes last, when the frame already shows the new state.
    SetDataIsChanged(FModel->HasChanges());
    UpdateEditors();
    TFileEditorModel::ReportWriteResult(result);
    if (OnWriteDone)
        OnWriteDone(this, result);
}

// Null or a widget that is no field editor gives null, so the result of focusWidget can be passed
// in directly.
TFieldEditorRow* TFileEditorFrame::RowOf(QObject* editor) const
{
    for (const auto& row : FEditors)
        if (row->Editor == editor)
            return row.get();
    return nullptr;
}

TFieldEditorRow* TFileEditorFrame::FocusedRow() const
{
    return RowOf(focusWidget());
}

// step is 1 or -1. Unticked rows are skipped: with the second of three unticked, moving down from
// the first lands on the third. Past either end the neighbouring group opens.
void TFileEditorFrame::MoveFocus(const TFieldEditorRow& row, int step)
{
    const auto at = std::find_if(FEditors.begin(), FEditors.end(), [&](const auto& r) { return r.get() == &row; });
    for (auto i = at - FEditors.begin() + step; i >= 0 && i < int(FEditors.size()); i += step)
        if (FEditors[size_t(i)]->CheckBox->isChecked()) {
            FEditors[size_t(i)]->Editor->setFocus();
            return;
        }
    const int group = FCurItemIndex + step;
    if (group < 0 || group >= FModel->GroupCount())
        return;
    SetCurItemIndex(group);
    // The focus goes to the first ticked row of the new group, also when moving up.
    for (const auto& r : FEditors)
        if (r->CheckBox->isChecked()) {
            r->Editor->setFocus();
            return;
        }
}

bool TFileEditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only fills the completer; the event then goes on, so the editor still gets its focus.
    if (event->type() == QEvent::FocusIn)
        if (TFieldEditorRow* row = RowOf(watched))
            PrepareCompletion(*row);
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    TFieldEditorRow* row = RowOf(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!row)
        return false;
    // A one-line editor moves without a modifier, a multi-line one with Ctrl.
    const bool multiLine = qobject_cast<QPlainTextEdit*>(row->Editor) != nullptr;
    // Goes on when Ctrl is held in a multi-line editor or not held in a one-line one. Otherwise
    // the key stays with the editor, so plain Enter and the arrows keep working inside a long
    // text.
    if (bool(key->modifiers() & Qt::ControlModifier) != multiLine)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        MoveFocus(*row, 1);
        // Returning true consumes the key, so Enter does not also reach the editor or a default
        // button.
        return true;
    case Qt::Key_Up:
        MoveFocus(*row, -1);
        return true;
    default:
        return false;
    }
}

// The master field's number is part of the key, so each grouping remembers its own set of ticked
// rows.
QString TFileEditorFrame::ConfigKey() const
{
    return QStringLiteral("Software\\BROX\\Korvex\\TagEditor_%1").arg(int(FModel->MasterField()));
}

void TFileEditorFrame::LoadConfig()
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(ConfigKey()))
        return;
    // Values are named by field caption. A row without a stored value keeps the tick BuildEditor
    // gave it.
    for (const auto& row : FEditors) {
        const QString name = FieldCaption(row->Field);
        try {
            if (registry.ValueExists(name))
                row->CheckBox->setChecked(registry.ReadBool(name));
        } catch (const ERegistryException&) {
            // a value of another type leaves the row enabled
        }
    }
}

// The destructor does not save, so the ticks last only if this is called before the frame is
// destroyed. The key is made when it does not exist; if it cannot be opened, nothing is stored and
// no message appears.
void TFileEditorFrame::SaveConfig() const
{
    TRegistry registry;
    registry.SetRootKey(TRegRootKey::HKEY_CURRENT_USER);
    if (!registry.OpenKey(ConfigKey(), true))
        return;
    for (const auto& row : FEditors)
        registry.WriteBool(FieldCaption(row->Field), row->CheckBox->isChecked());
}
