#pragma once
// TFileEditorFrame: the tag editor over a selection of catalogue items. One row per field: a
// check box that enables it (its caption the row number, ". " and the field's caption), the
// editor, and a small tool bar with "copy to all" and the letter-case tools. The frame shows
// one group of items at a time (TFileEditorModel holds the groups and every decision) and
// moves between groups with "Предыдущий" / "Следующий", the selector, or Enter, Up and Down
// in the editors. The frame's tool bar offers the editors' own undo, restoring values from the
// catalogue, the clipboard, file-name templates, find and replace, cutting strings, and the
// write of the edited values into the files with its undo.
//
// The main window embeds it with the document and the selected item IDs:
//     auto* frame = new TFileEditorFrame(document, list->GetSelectedItems(), fkxFilePath,
//                                        TagEditorDefaultFields(), page);
// and calls SaveConfig when it saves its settings.
//
// Thread rules: main thread only.

#include "filework/ui/FileEditorModel.h"
#include "util/KXQuestions.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QAction;

// The options of find and replace (the list's find dialogs set them; Find clears DoReplace).
struct TFindReplaceOptions
{
    bool FromCursor = false;   // start in the focused editor after its selection
    bool WholeWord = false;    // the whole value must equal the text
    bool CaseSens = false;
    bool ReplacePrompt = true; // ask at each occurrence; else every one is replaced at once
};

struct TFieldEditorRow
{
    TFields Field = fkxNull;
    QCheckBox* CheckBox = nullptr;
    QWidget* Editor = nullptr; // a QLineEdit, or a QPlainTextEdit for long texts
    QWidget* ToolBar = nullptr; // holds the two buttons
    QToolButton* CopyToAllButton = nullptr;
    QToolButton* ToolsButton = nullptr;
    bool Pending = false; // typed since the group was shown
};

class TFileEditorFrame : public QWidget
{
public:
    TFileEditorFrame(TCustomKXDataSet& dataSet, const TDBFieldIDList& items, TFields masterField = fkxFilePath,
                     const TFieldSet& fields = TagEditorDefaultFields(), QWidget* parent = nullptr);
    ~TFileEditorFrame() override;

    TFileEditorModel& Model() const { return *FModel; }
    // Edits another selection (the main window follows its list's selection); edits of the
    // old one that were not written are dropped. False, and nothing changes, while a write
    // is running.
    bool SetItems(const TDBFieldIDList& items);
    int CurItemIndex() const { return FCurItemIndex; }
    void SetCurItemIndex(int index);
    TFields MasterField() const { return FModel->MasterField(); }
    void SetMasterField(TFields field);
    const std::vector<std::unique_ptr<TFieldEditorRow>>& Rows() const { return FEditors; }
    TFieldEditorRow* GetEditor(TFields field) const;
    TFieldSet EditorFields() const;
    QString EditorText(const TFieldEditorRow& row) const;
    void SetEditorText(TFieldEditorRow& row, const QString& text); // as if the user typed it

    bool DataIsChanged() const { return FChangeFlag; }
    void SetDataIsChanged(bool value);

    // Writes the editors' pending text into the model.
    void UpdateSource();
    // Loads the shown group into the editors.
    void UpdateEditors();
    // The string cut over every row's field (the string-cut dialog calls it).
    void StringCut(int leftCut, int rightCut, bool doTrim);
    // Fills fields from the file name by a template, for the shown group or every group.
    void DoFNToTag(const QString& shablon, TFields fromField, bool applyToAll);
    // Writes the edited values into the files; failures are reported by file name.
    void WriteTags();
    void UndoWrite();
    // Asks what to find (and to replace with) and runs the search from the first group (or,
    // with FromCursor, from the focused editor's selection), by FindReplaceOptions.
    void Find(bool replace);
    TFindReplaceOptions FindReplaceOptions;
    // The file-name-to-tag button: the template list in its tag-editor form, then the chosen
    // template applied to the shown group or every group. Edits of the list stay with the
    // frame.
    void PickFNToTag();
    const QStringList& TagTemplates() const { return FTagTemplates; }
    // The next occurrence (F3); after the last one the group where the search began is shown.
    void FindNext();

    void LoadConfig();
    void SaveConfig() const;

    std::function<void(TFileEditorFrame* sender)> OnCurItemChange;
    std::function<void(TFileEditorFrame* sender)> OnDataChange;
    // After a write (or its undo) has ended.
    std::function<void(TFileEditorFrame* sender, const TFileEditorWriteResult& result)> OnWriteDone;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindModel();
    void BuildToolBar();
    void BuildSelector();
    void BuildEditor(const TFieldSet& fields);
    void UpdateEnabledStates();
    void UpdateCommands();
    void FillSelector();
    void CopyToAll(TFieldEditorRow& row);
    void RunCaseTool(TFieldEditorRow& row, uint8_t mode, const QString& name);
    TFieldSet EnabledFields() const;
    bool ShowNextOccurrence();
    void ReplaceWithPrompt();
    void Restore(bool all);
    void AfterWrite(const TFileEditorWriteResult& result);
    // Moves the focus from the row by step (+1, -1) over the enabled rows, across groups.
    void MoveFocus(const TFieldEditorRow& row, int step);
    TFieldEditorRow* RowOf(QObject* editor) const;
    TFieldEditorRow* FocusedRow() const;
    // Fills the completion list of a row's editor with the catalogue's values, once.
    void PrepareCompletion(TFieldEditorRow& row);
    // The place after the focused editor's selection, in the shown group.
    TFileEditorModel::TFindPlace CursorPlace() const;
    QString ConfigKey() const;
    TModalResult AskAt(QWidget* at, const QString& text, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) const;

    std::unique_ptr<TFileEditorModel> FModel;
    int FCurItemIndex = -1;
    bool IsInternalChange = false;
    bool FChangeFlag = false;
    std::vector<std::unique_ptr<TFieldEditorRow>> FEditors;
    QToolBar* FToolBar = nullptr;
    QComboBox* FFileDropList = nullptr;
    QLabel* FGroupLabel = nullptr;
    QAction* FPrevAction = nullptr;
    QAction* FNextAction = nullptr;
    QAction* FWriteAction = nullptr;
    QAction* FUndoWriteAction = nullptr;
    QWidget* FRowsPanel = nullptr;
    QString FFindString;
    QString FReplaceString;
    TFileEditorModel::TFindPlace FFindPlace;
    int FFindStart = -1;
    QStringList FTagTemplates;
};
