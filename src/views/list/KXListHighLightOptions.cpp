/*
 * Decides for a list cell whether the search highlight may be drawn and whether it counts as
 * selected, asking the list for its column fields, work mode and selection at the call; a new
 * column set repaints the viewport.
 */
#include "views/list/KXListFindOptions.h"

#include "views/list/KXList.h"

#include <QItemSelectionModel>

TKXListHighLightOptions::TKXListHighLightOptions(TKXList* list) : TVTHighLightOptions(list), FList(list) {}

void TKXListHighLightOptions::SetHighLightColumns(const TFieldSet& fields)
{
    FHighLightColumns = fields;
    FList->viewport()->update();
}

bool TKXListHighLightOptions::NodeNeedsHighLight(const QModelIndex& index) const
{
    const TFields field = FList->ColumnField(index.column());
    if (field == fkxNull)
        return false;
    if (!SelectionOnly())
        return true;
    // In play list mode a selected row is enough, as the column selection is not asked.
    const bool columnSelected = FList->WorkMode() == wmPlayList || FList->ColumnSelected(index.column());
    return FList->selectionModel()->isRowSelected(index.row(), QModelIndex()) && columnSelected
           && FieldSetIndexOf(FHighLightColumns, field) >= 0;
}

bool TKXListHighLightOptions::NodeHighLightSelected(const QModelIndex& index) const
{
    return FList->selectionModel()->isRowSelected(index.row(), QModelIndex())
           && (FList->WorkMode() == wmPlayList || FList->ColumnSelected(index.column()));
}
