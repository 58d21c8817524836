// The editor mode of TKXList: the two work modes, the cell selection (the tree's selected
// rows times the list's selected columns), the cell clipboard as TAB-separated text and the
// start of in-place editing.
#include "views/list/KXList.h"

#include "catalogue/KXDataBase.h"
#include "views/list/KXListCellClipboard.h"
#include "views/list/KXListCellEditor.h"
#include "views/list/KXListCellInput.h"
#include "views/list/KXListValueStep.h"
#include "views/list/KXProfileColors.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenu>
#include <QHeaderView>
#include <QMimeData>
#include <QStyleOptionViewItem>

#include <algorithm>

// Needs the tree's model in place, because the TKXListCellInput made here connects to the current
// selection model. The list is that object's parent and so deletes it.
void TKXList::StartCellSelection()
{
    SetHighLightOptions(std::make_unique<TKXListHighLightOptions>(this));
    FCellInput = new TKXListCellInput(this);
    // The list's own find commands, until the window hooks its menus to the keys.
    OnFindNext = [](TKXList* list) { list->FindNext(); };
    OnFindDialog = [](TKXList* list) { list->DoFind(); };
    OnFindReplaceDialog = [](TKXList* list) { list->DoFindReplace(); };
}

TKXListHighLightOptions* TKXList::ListHighLightOptions() const
{
    // The cast is unchecked: it holds as long as the options set on the list are the type that
    // StartCellSelection creates.
    return static_cast<TKXListHighLightOptions*>(HighLightOptions());
}

void TKXList::SetEditable(bool value)
{
    FEditable = value;
    // Losing the right to edit also leaves editor mode; gaining it does not enter that mode.
    if (!value)
        SetWorkMode(wmPlayList);
}

void TKXList::SetWorkMode(TKXListWorkMode mode)
{
    if (mode == wmEditor && !FEditable)
        return;
    // An open edit is cancelled, not written, before the mode changes.
    if (FEditLink)
        FEditLink->CancelEdit();
    if (mode == wmEditor && FViewType == tvtAlbums)
        SetViewType(tvtList);
    FWorkMode = mode;
    FModel->SetControlColumnsShowText(mode == wmEditor);
    const bool editor = mode == wmEditor;
    // Editor mode starts with the first column selected and focused, in the row that had the
    // focus. The flag keeps CurrentChanged from reacting, and NoUpdate keeps the selected rows.
    // Writing entry 0 relies on FSelectedColumns having an entry for each column of FColSet.
    if (editor && !FColSet.empty()) {
        const bool wasInternal = IsInternalFocusedChange;
        IsInternalFocusedChange = true;
        ClearColumnSelection();
        FSelectedColumns[0] = true;
        SelStart.Column = 0;
        if (currentIndex().isValid())
            selectionModel()->setCurrentIndex(currentIndex().siblingAtColumn(0), QItemSelectionModel::NoUpdate);
        IsInternalFocusedChange = wasInternal;
    }
    if (HighLightOptions())
        HighLightOptions()->SetHLFocusPos(0);
    // Editor mode: the focus is a cell, rows are not dragged and the view follows the focus.
    setAllColumnsShowFocus(!editor);
    setDragEnabled(!editor);
    setAutoScroll(editor);
    doItemsLayout(); // the rows take the mode's height
    viewport()->update();
    BuildMiniToolbar();
}

int TKXList::DefaultNodeHeight() const
{
    // A 13 pixel font gives rows of 17 pixels in play list mode and 21 in editor mode.
    const int fontHeight = QFontInfo(font()).pixelSize();
    return fontHeight + (FWorkMode == wmEditor ? 8 : 4);
}

QMenu* TKXList::CurrentPopUpMenu() const
{
    // With an edit open there is no list menu, and contextMenuEvent hands the event to the base
    // class.
    if (FEditLink)
        return nullptr;
    return FWorkMode == wmEditor ? EditorPopUpMenu : PlayListPopUpMenu;
}

void TKXList::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = CurrentPopUpMenu()) {
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    TFixVirtualStringTree::contextMenuEvent(event);
}

// --- the cell selection ---

bool TKXList::ColumnSelected(int column) const
{
    // Out of range counts as not selected, so the -1 of FocusedColumn can be passed in unchecked.
    return column >= 0 && size_t(column) < FSelectedColumns.size() && FSelectedColumns[size_t(column)];
}

void TKXList::SetColumnSelected(int column, bool selected)
{
    if (column < 0 || size_t(column) >= FSelectedColumns.size())
        return;
    FSelectedColumns[size_t(column)] = selected;
    viewport()->update();
}

void TKXList::ClearColumnSelection()
{
    std::fill(FSelectedColumns.begin(), FSelectedColumns.end(), false);
    viewport()->update();
}

// Gives logical column numbers in screen order: if column 2 was dragged to the front of three, the
// result is 2, 0, 1. Copy, paste and Left or Right depend on this order.
std::vector<int> TKXList::VisibleColumns() const
{
    std::vector<int> columns;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical >= 0 && logical < int(FColSet.size()) && !header()->isSectionHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

// Adds to the selection without clearing it, so a caller wanting just the range clears first. The
// ends may come in either order and are compared by screen position: with columns shown as 2, 0,
// 1, the range from 0 to 2 takes these two and not 1. Hidden columns in between stay unselected.
void TKXList::SelectColumnVisibleRange(int column1, int column2)
{
    const int from = std::min(header()->visualIndex(column1), header()->visualIndex(column2));
    const int to = std::max(header()->visualIndex(column1), header()->visualIndex(column2));
    for (int column : VisibleColumns())
        if (header()->visualIndex(column) >= from && header()->visualIndex(column) <= to)
            FSelectedColumns[size_t(column)] = true;
    viewport()->update();
}

int TKXList::FocusedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

TFields TKXList::ColumnField(int column) const
{
    // A column without a field gives fkxNull, which ColumnEditable turns into "not editable".
    if (column < 0 || size_t(column) >= FColSet.size() || FColSet[size_t(column)].Field < 0)
        return fkxNull;
    return TFields(FColSet[size_t(column)].Field);
}

bool TKXList::ColumnEditable(int column) const
{
    const TFields field = ColumnField(column);
    return field != fkxNull && IsEditableField(field);
}

bool TKXList::RowSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

std::vector<int> TKXList::SelectedRows() const
{
    std::vector<int> rows;
    for (int32_t entry : SelectedIndexs()) {
        // A selected entry without a row gives a negative number and is left out. Sorting puts the
        // rows in list order, which copying and tiled pasting use as the order of lines.
        const int row = FModel->RowOfEntry(entry);
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Columns come in FColSet order, hidden ones included, unlike those of VisibleColumns.
std::vector<int> TKXList::TargetColumns(bool selectedOnly) const
{
    std::vector<int> columns;
    for (int column = 0; column < int(FColSet.size()); ++column)
        if (ColumnEditable(column) && (!selectedOnly || ColumnSelected(column)))
            columns.push_back(column);
    return columns;
}

QString TKXList::CellFullText(int row, int column) const
{
    return FModel->CellText(FModel->RowItem(row), column, false);
}

void TKXList::StyleEditorCell(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    if (!(option->state & QStyle::State_Selected))
        return;
    // In a selected row, only the focused column, if selected, keeps the style's full highlight.
    // Other selected columns get a translucent tint instead, and unselected columns are drawn as
    // if the row were not selected.
    const bool focusedColumn = index.column() == FocusedColumn();
    if (!ColumnSelected(index.column()) || !focusedColumn)
        option->state &= ~QStyle::State_Selected;
    if (!ColumnSelected(index.column()) || focusedColumn)
        return;
    // Byte arithmetic, as the colour profile's blend factors are bytes.
    const int factor = ListProfileColors().KXSelectionBlendFactor;
    // Columns that cannot be edited get the fainter tint: a factor of 128 gives an alpha of 98 for
    // an editable column and 58 for another.
    const uint8_t alpha = uint8_t(factor - (ColumnEditable(index.column()) ? 30 : 70));
    QColor tint = option->palette.color(QPalette::Active, QPalette::Highlight);
    tint.setAlpha(alpha);
    option->backgroundBrush = tint;
}

// --- the cell clipboard ---

bool TKXList::EditorCanPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && GetSelCount() > 0;
}

void TKXList::EditorCopy()
{
    std::vector<int> columns;
    for (int column : VisibleColumns())
        if (ColumnSelected(column))
            columns.push_back(column);
    // With no visible column or no row selected, the clipboard keeps what it had.
    const std::vector<int> rows = SelectedRows();
    if (columns.empty() || rows.empty())
        return;
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (int row : rows) {
        QStringList line;
        for (int column : columns)
            line << CellFullText(row, column);
        cells.push_back(std::move(line));
    }
    QApplication::clipboard()->setText(JoinClipboardCells(cells));
}

void TKXList::EditorPaste()
{
    if (!FDataBase)
        return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    const std::vector<QStringList> cells = SplitClipboardCells(text);
    const std::vector<int> visible = VisibleColumns();
    std::vector<int> selectedColumns;
    for (int column : visible)
        if (ColumnSelected(column))
            selectedColumns.push_back(column);
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || visible.empty())
        return;

    TListValueStep step(*this);
    {
        // The inner braces close the batch before step.Commit runs.
        TCatalogueBatch batch(*FDataBase);
        // A column that cannot be edited is skipped but still uses up its clipboard column, so the
        // following values do not shift sideways.
        auto write = [&](int row, int column, const QString& value) {
            if (ColumnEditable(column))
                step.Write(ColumnField(column), FModel->RowItem(row), value);
        };
        // With one row and at most one column selected, the block spreads from the focused cell
        // over cells that were not selected. Any larger selection instead sets the bounds, and the
        // block is laid out inside it.
        if (rows.size() == 1 && selectedColumns.size() <= 1) {
            const int focusRow = currentIndex().isValid() ? currentIndex().row() : rows.front();
            const int focusColumn = FocusedColumn() >= 0 ? FocusedColumn() : visible.front();
            const auto first = std::find(visible.begin(), visible.end(), focusColumn);
            const int firstColumn = first == visible.end() ? 0 : int(first - visible.begin());
            // Columns in the plan are positions in visible, not column numbers. With visible 2, 0,
            // 1 and the focus in column 0, firstColumn is 1, and a write at position 2 lands in
            // column 1.
            const std::vector<TCellPasteWrite> writes =
                PlanPasteFromCell(cells, FModel->rowCount(), focusRow, int(visible.size()), firstColumn);
            // The selection is rebuilt to cover the pasted cells: their columns are flagged in the
            // loop, then the rows from the focus to the lowest one written are selected.
            ClearColumnSelection();
            int lastRow = focusRow;
            for (const TCellPasteWrite& cell : writes) {
                write(cell.Row, visible[size_t(cell.Column)], cell.Text);
                FSelectedColumns[size_t(visible[size_t(cell.Column)])] = true;
                lastRow = std::max(lastRow, cell.Row);
            }
            const int lastColumn = std::max(0, FModel->columnCount() - 1);
            selectionModel()->select(QItemSelection(FModel->index(focusRow, 0), FModel->index(lastRow, lastColumn)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            // Rows and columns here index the selection, which may have gaps: with rows 2 and 5
            // selected, a write at row 1 goes to list row 5.
            for (const TCellPasteWrite& cell :
                 PlanTiledPaste(cells, int(rows.size()), int(selectedColumns.size())))
                write(rows[size_t(cell.Row)], selectedColumns[size_t(cell.Column)], cell.Text);
        }
    }
    step.Commit(QStringLiteral("Вставка"));
    viewport()->update();
}

// --- in-place editing ---

bool TKXList::EditCell(const QModelIndex& cell, const QString& typed)
{
    if (FWorkMode != wmEditor || !cell.isValid() || !FDataBase)
        return false;
    // A running edit is ended, and so written, before its pointer is replaced.
    if (FEditLink)
        FEditLink->EndEdit();
    FEditLink = new TDBEditLink(this);
    if (!FEditLink->PrepareEdit(cell)) {
        // An edit that never began does not free its link, so it is deleted here.
        delete FEditLink;
        FEditLink = nullptr;
        return false;
    }
    return FEditLink->BeginEdit(typed);
}
