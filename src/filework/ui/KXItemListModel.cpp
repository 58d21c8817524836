/*
 * Shows a list of catalogue items as a read-only table of four columns. Only the IDs are kept, and
 * data reads the text from the catalogue on each call, so the catalogue must outlive the model.
 */
#include "filework/ui/KXItemListModel.h"

#include "catalogue/KXDataBase.h"

namespace {
enum TColumn { colTitle, colArtist, colAlbum, colFile, colCount };
}

TKXItemListModel::TKXItemListModel(TKXDataBase& db, const TDBFieldIDList& ids, QObject* parent)
    : QAbstractTableModel(parent), FDataBase(db), FItems(&db, idumDelete, ids)
{
    // The list's change callbacks bracket each change with a full model reset, so views drop their
    // old rows before the IDs move. They are set after FItems is built, so filling it in the
    // constructor triggers no reset.
    FItems.OnBeforeChange = [this](TCustomDBIDList*) { beginResetModel(); };
    FItems.OnChange = [this](TCustomDBIDList*) { endResetModel(); };
}

int TKXItemListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must report none.
    return parent.isValid() ? 0 : FItems.Count();
}

int TKXItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TKXItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FItems.Count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const TDBFieldID id = FItems.Items(index.row());
    if (!id)
        return {};
    switch (index.column()) {
    case colTitle: return FDataBase.Title(id);
    case colArtist: return FDataBase.Artist(id);
    case colAlbum: return FDataBase.Album(id);
    case colFile: return FDataBase.FilePath(id);
    default: return {};
    }
}

QVariant TKXItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colTitle: return QStringLiteral("Название");
    case colArtist: return QStringLiteral("Исполнитель");
    case colAlbum: return QStringLiteral("Альбом");
    case colFile: return QStringLiteral("Файл");
    default: return {};
    }
}
