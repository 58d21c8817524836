// Editor-mode operations on the list's selected cells. Each one writes through the catalogue
// in one batch (one change notification) and is one undo step of the list, recorded only
// when some value really changed.
#include "views/list/KXList.h"

#include "browse/KXAutoFill.h"
#include "catalogue/KXDataBase.h"
#include "templates/FileNameToTagProcessor.h"
#include "templates/KXTemplates.h"
#include "util/BroxPathUtils.h"
#include "util/BroxTextUtils.h"
#include "util/Vardo_String.h"
#include "views/list/KXListValueStep.h"
#include "views/models/KXListModel.h"

int TKXList::SelectedColumnCount() const
{
    int count = 0;
    for (bool selected : FSelectedColumns)
        count += selected ? 1 : 0;
    return count;
}

void TKXList::emClearSelection()
{
    if (!FDataBase || SelectedColumnCount() == 0)
        return;
    // The step lives outside the batch's block: the batch closes first, and Commit then records
    // the finished change. The other operations here keep the same order.
    TListValueStep step(*this);
    {
        TCatalogueBatch batch(*FDataBase);
        const std::vector<int> columns = VisibleColumns();
        for (int row : SelectedRows())
            for (int column : columns)
                if (ColumnSelected(column) && ColumnEditable(column))
                    step.Write(ColumnField(column), FModel->RowItem(row), QString());
    }
    step.Commit(QStringLiteral("Очистка"));
}

// Shared loop for edits that compute the new text from the old one. It uses the database
// unchecked, so callers must have tested it.
void TKXList::ChangeSelectedCells(const QString& caption, const std::function<QString(const QString&)>& change)
{
    TListValueStep step(*this);
    {
        TCatalogueBatch batch(*FDataBase);
        const std::vector<int> columns = TargetColumns(true);
        for (int row : SelectedRows())
            for (int column : columns) {
                const QString text = CellFullText(row, column);
                // The text shown to change is also passed as the old value.
                step.Write(ColumnField(column), FModel->RowItem(row), text, change(text));
            }
    }
    step.Commit(caption);
}

void TKXList::ProcessStringInSelection(const std::vector<uint8_t>& modes)
{
    if (!FDataBase || FWorkMode != wmEditor || GetSelCount() == 0 || SelectedColumnCount() == 0)
        return;
    ChangeSelectedCells(QStringLiteral("Изменение регистра"), [&modes](QString text) {
        // Modes are applied in the given order, each to the result of the one before, so their
        // order can affect the text.
        for (uint8_t mode : modes)
            text = ChangeCase(text, mode);
        return text;
    });
}

void TKXList::StringCut(int leftCut, int rightCut, bool doTrim)
{
    if (!FDataBase)
        return;
    ChangeSelectedCells(QStringLiteral("Поиск и замена"),
                        [=](const QString& text) { return CutText(text, leftCut, rightCut, doTrim); });
}

// Swaps the values of exactly two selected, editable columns. False means these conditions were
// not met; true is also returned when all the pairs were equal and nothing was written.
bool TKXList::SwithFields()
{
    if (!FDataBase || SelectedColumnCount() != 2)
        return false;
    std::vector<int> columns;
    for (int column = 0; column < int(FColSet.size()); ++column)
        if (ColumnSelected(column))
            columns.push_back(column);
    if (!ColumnEditable(columns[0]) || !ColumnEditable(columns[1]))
        return false;
    const TFields first = ColumnField(columns[0]);
    const TFields second = ColumnField(columns[1]);
    TListValueStep step(*this);
    {
        TCatalogueBatch batch(*FDataBase);
        for (int row : SelectedRows()) {
            const TDBFieldID item = FModel->RowItem(row);
            // Both values are read before either is written, otherwise the second field would get
            // its own text back.
            const QString firstText = FDataBase->FieldAsString(first, item, false);
            const QString secondText = FDataBase->FieldAsString(second, item, false);
            if (firstText == secondText)
                continue;
            // The second field is written directly and not through Write, so its present value
            // must be handed to the undo step before it is overwritten.
            step.Values().AddCurValueOf(second, item);
            step.Write(first, item, secondText);
            FDataBase->ChangeFieldValue(second, item, firstText);
        }
    }
    step.Commit(QStringLiteral("Изменение значений полей местами"));
    return true;
}

void TKXList::FormatPaste(const QString& fmtString, int startValue, int zeroCount)
{
    if (!FDataBase)
        return;
    const std::vector<int> rows = SelectedRows();
    // The number of the last row is needed in advance for the marks: starting at 5 with three
    // rows, the counter runs 5, 6, 7 and last is 7.
    const int last = startValue + int(rows.size()) - 1;
    TListValueStep step(*this);
    {
        TCatalogueBatch batch(*FDataBase);
        const std::vector<int> columns = TargetColumns(true);
        int counter = startValue;
        for (int row : rows) {
            const TDBFieldID item = FModel->RowItem(row);
            // Number marks are expanded first, as they depend on the row's place in the selection;
            // the result is then formatted with the record's own fields.
            const QString text = FDataBase->Format(ExpandNumberMarks(fmtString, counter, last, zeroCount), item);
            for (int column : columns)
                step.Write(ColumnField(column), item, text);
            ++counter;
        }
    }
    step.Commit(QStringLiteral("Вставка значений по шаблону"));
}

void TKXList::AutoFill(const TFieldSet& fields, bool removeSpaces)
{
    if (!FDataBase)
        return;
    TListValueStep step(*this);
    // AutoFillFields does the writing and gets the step's value store, so that Commit can make its
    // changes undoable.
    AutoFillFields(*FDataBase, fields, SelectedItems(), {}, &step.Values(), false, removeSpaces);
    step.Commit(QStringLiteral("Автозаполнение полей базы данных"));
}

// Returns false if the template failed to match at least one row. Rows that gave a value for a
// writable field are deselected, so what stays selected is what still needs attention.
bool TKXList::DoFnToTag(const QString& shablon, TFields fromField, bool selColOnly, bool removeSpaces)
{
    if (!FDataBase || (FWorkMode == wmEditor && SelectedColumnCount() == 0))
        return true;
    TFileNameToTagProcessor processor(shablon);
    bool allFitted = true;
    std::vector<int> fitted;
    TListValueStep step(*this);
    {
        TCatalogueBatch batch(*FDataBase);
        const std::vector<int> visible = VisibleColumns();
        // A field may be written only if it is editable and shown in a visible column, which must
        // also be selected when selColOnly is set. Template fields failing this are ignored.
        auto writable = [&](TFields field) {
            if (!IsEditableField(field))
                return false;
            for (int column : visible)
                if (ColumnField(column) == field && (!selColOnly || ColumnSelected(column)))
                    return true;
            return false;
        };
        for (int row : SelectedRows()) {
            const TDBFieldID item = FModel->RowItem(row);
            QString source = FDataBase->FieldAsString(fromField, item, true);
            // The extension is taken off a path so that it does not end up in the template's last
            // field.
            if (fromField == fkxFilePath)
                source = PathWithoutExtension(source);
            if (!processor.Execute(source)) {
                allFitted = false;
                // One row that does not match leaves the others to be processed.
                continue;
            }
            bool anyField = false;
            for (const TDBValue& value : processor.ValueArray) {
                // fkxNull marks a part of the template that belongs to no field.
                if (value.Field == fkxNull || !writable(value.Field))
                    continue;
                anyField = true;
                step.Write(value.Field, item, removeSpaces ? CompactSpaces(value.Value).trimmed() : value.Value);
            }
            if (anyField)
                fitted.push_back(row);
        }
    }
    // Deselecting waits until all rows are processed, so the selection stays unchanged while the
    // loop above works from it.
    for (int row : fitted)
        selectionModel()->select(FModel->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    step.Commit(QStringLiteral("Получение тега по шаблону"));
    return allFitted;
}
