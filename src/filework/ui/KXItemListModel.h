#pragma once
// TKXItemListModel: a plain list of catalogue items for the run windows (title, artist, album,
// file), holding item IDs and asking the catalogue for every cell. Deleted items leave it.
//
// Thread rules: main thread only.

#include "catalogue/KXDBIDLists.h"

#include <QAbstractTableModel>

class TKXItemListModel final : public QAbstractTableModel
{
public:
    TKXItemListModel(TKXDataBase& db, const TDBFieldIDList& ids, QObject* parent = nullptr);

    TKXDataBase& DataBase() const { return FDataBase; }
    const TDBFieldIDList& Items() const { return FItems.List; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TKXDataBase& FDataBase;
    TDBIDList FItems;
};
