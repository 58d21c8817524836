/*
 * Shows each item's current file name beside the name the rules would give it. The work is done
 * ahead in SetRules, which the constructor also runs, so data() only looks names up by row and
 * painting costs no planning. FNewNames runs parallel to FItems: row n of one belongs to row n of
 * the other.
 */
#include "filework/ui/RenamePreviewModel.h"

#include "catalogue/KXDataBase.h"

#include <algorithm>

TRenamePreviewModel::TRenamePreviewModel(TKXDataBase& db, TDBFieldIDList items, QObject* parent)
    : QAbstractTableModel(parent), FDataBase(db), FItems(std::move(items))
{
    // Called with the default rules so that there is a new name for each row before a view first
    // asks.
    SetRules(FRules);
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
    FNewNames.clear();
    QStringList planned; // full new paths, sorted without case
    for (const TDBFieldID id : FItems) {
        const QString name = RenameDialogNewName(FDataBase, id, FRules);
        const QString path = FDataBase.FilePath(id);
        const QString folder = path.left(path.lastIndexOf(u'\\') + 1);
        // Whatever PathWithNewName puts after an empty name. If it turns "C:\M\a.mp3" into
        // "C:\M\.mp3", the folder "C:\M\" is cut off and the suffix is ".mp3".
        const QString suffix = PathWithNewName(FDataBase, id, QString()).mid(folder.size());
        const QString unique = UniqueFileName(folder, name + suffix, planned);
        const QString full = folder + unique;
        // Each accepted path joins the list before the next item is named, so later rows give way
        // to earlier ones. Inserting at upper_bound keeps the list sorted without a new sort.
        planned.insert(std::upper_bound(planned.begin(), planned.end(), full,
                                        [](const QString& a, const QString& b) {
                                            return a.compare(b, Qt::CaseInsensitive) < 0;
                                        }) - planned.begin(),
                       full);
        // The suffix was needed only to compare whole file names; "a_(2).mp3" is kept as "a_(2)".
        FNewNames << unique.left(unique.size() - suffix.size());
    }
    // The row count is fixed, so only column 1 needs redrawing. An empty list has no last row to
    // name.
    if (!FItems.empty())
        Q_EMIT dataChanged(index(0, 1), index(int(FItems.size()) - 1, 1));
}

QString TRenamePreviewModel::NewName(int row) const
{
    return FNewNames.value(row);
}
