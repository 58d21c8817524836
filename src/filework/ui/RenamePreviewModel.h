#pragma once
// The rename dialog's preview: one row an item, its current file name and the name it would
// get by the rename frame's rules. Holds item IDs and the new names, computed again whenever
// the rules change, so the preview always shows exactly what "Применить" would do. Two items
// of one folder that the rules give the same name get name and name_(2), ..., in row order:
// no renamed file ever replaces another file of the selection.
//
// Thread rules: main thread.

#include "filework/ui/KXFileNaming.h"
#include "items/KXIDLists.h"

#include <QAbstractTableModel>

class TKXDataBase;

class TRenamePreviewModel final : public QAbstractTableModel
{
public:
    TRenamePreviewModel(TKXDataBase& db, TDBFieldIDList items, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TDBFieldIDList& Items() const { return FItems; }
    // New rules: every new name is computed again.
    void SetRules(const TFileNamingRules& rules);
    QString NewName(int row) const;

private:
    TKXDataBase& FDataBase;
    TDBFieldIDList FItems;
    TFileNamingRules FRules;
    QStringList FNewNames;
};
