#include "filework/ui/RenamePreviewModel.h"

#include "catalogue/KXDataBase.h"

TRenamePreviewModel::TRenamePreviewModel(TKXDataBase& db, TDBFieldIDList items, QObject* parent)
    : QAbstractTableModel(parent), FDataBase(db), FItems(std::move(items))
{
}

int TRenamePreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FItems.size());
}

int TRenamePreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TRenamePreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(FItems.size()))
        return QVariant();
    return index.column() == 0 ? FDataBase.FileName(FItems[size_t(index.row())]) : NewName(index.row());
}

QVariant TRenamePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section == 0 ? FieldCaption(fkxFileName) : QStringLiteral("Новое имя файла");
}

void TRenamePreviewModel::SetRules(const TFileNamingRules& rules)
{
    FRules = rules;
    if (!FItems.empty())
        Q_EMIT dataChanged(index(0, 1), index(int(FItems.size()) - 1, 1));
}

QString TRenamePreviewModel::NewName(int row) const
{
    return RenameDialogNewName(FDataBase, FItems[size_t(row)], FRules);
}
