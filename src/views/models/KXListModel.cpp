/*
 * Serves a catalogue list to Qt views by mapping a row to its entry, the entry to an item, and the
 * item with a column to a text asked from the catalogue. A new filling resets the model, while
 * filtering and removal go through ChangeRows, which reports a layout change and carries
 * persistent indexes to their entries' new rows. FItems and FMarks keep equal lengths, and
 * FVisible must stay ascending, because RowOfEntry finds an entry in it by binary search.
 */
#include "views/models/KXListModel.h"

#include "catalogue/KXDataBase.h"

#include <algorithm>
#include <exception>

TKXListModel::TKXListModel(TKXDataBase* dataBase, QObject* parent)
    : QAbstractTableModel(parent), FDataBase(dataBase)
{
}

void TKXListModel::SetItems(TDBFieldIDList items)
{
    // Sized before the items are moved away.
    std::vector<uint8_t> marks(items.size(), 0);
    SetItems(std::move(items), std::move(marks));
}

void TKXListModel::SetItems(TDBFieldIDList items, std::vector<uint8_t> marks)
{
    beginResetModel();
    ++FGeneration;
    FItems = std::move(items);
    FMarks = std::move(marks);
    // A short mark list is padded with 0 and a long one cut, since data() and RemoveEntries index
    // FMarks by entry unchecked.
    FMarks.resize(FItems.size(), 0);
    FAllVisible = true;
    FVisible = {};
    endResetModel();
}

void TKXListModel::CopyRowsFrom(const TKXListModel& source)
{
    beginResetModel();
    // The columns stay this model's own, and its own counter goes up instead of taking the
    // source's, so entry numbers held for the old filling can be recognised as stale.
    ++FGeneration;
    FItems = source.FItems;
    FMarks = source.FMarks;
    FAllVisible = source.FAllVisible;
    FVisible = source.FVisible;
    endResetModel();
}

int TKXListModel::RowOfEntry(int entry) const
{
    if (entry < 0 || entry >= EntryCount())
        return -1;
    if (FAllVisible)
        return entry;
    // With FVisible {2, 5, 7}, entry 5 gives row 1; entry 6 stops at 7, which differs, and gives
    // -1.
    const auto it = std::lower_bound(FVisible.begin(), FVisible.end(), entry);
    return it != FVisible.end() && *it == entry ? int(it - FVisible.begin()) : -1;
}

bool TKXListModel::RemoveEntries(const std::function<bool(TDBFieldID)>& drop)
{
    // Maps each old entry to its new number, -1 for a dropped one. Dropping entry 1 of four gives
    // {0, -1, 1, 2}, and visible entries {1, 3} become {2}.
    std::vector<int32_t> newEntryOfOld(FItems.size(), -1);
    TDBFieldIDList kept;
    std::vector<uint8_t> keptMarks;
    kept.reserve(FItems.size());
    keptMarks.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (drop(FItems[i]))
            continue;
        newEntryOfOld[i] = int32_t(kept.size());
        kept.push_back(FItems[i]);
        keptMarks.push_back(FMarks[i]);
    }
    // Nothing was dropped: no signal and no new generation.
    if (kept.size() == FItems.size())
        return false;
    std::vector<int32_t> visible;
    if (!FAllVisible)
        for (int32_t entry : FVisible)
            if (newEntryOfOld[size_t(entry)] >= 0)
                visible.push_back(newEntryOfOld[size_t(entry)]);
    // Raised before the signals, so a receiver already sees that its entry numbers are out of
    // date.
    ++FGeneration;
    ChangeRows(
        [&] {
            FItems = std::move(kept);
            FMarks = std::move(keptMarks);
            FVisible = std::move(visible);
        },
        [&](int oldEntry) { return int(newEntryOfOld[size_t(oldEntry)]); });
    return true;
}

void TKXListModel::SetVisibility(const std::function<bool(int entry, TDBFieldID item)>& visible)
{
    // The list of visible entries is made only once an entry turns out hidden.
    std::vector<int32_t> rows;
    bool all = true;
    for (int entry = 0; visible && entry < EntryCount(); ++entry) {
        if (visible(entry, FItems[size_t(entry)])) {
            if (!all)
                rows.push_back(entry);
        } else if (all) {
            // The entries before this one were all visible and are entered now: if entry 3 is the
            // first hidden one, rows starts as 0, 1, 2.
            all = false;
            rows.reserve(FItems.size());
            for (int before = 0; before < entry; ++before)
                rows.push_back(before);
        }
    }
    ShowRows(all, std::move(rows)); // rows stays empty while every entry is visible
}

void TKXListModel::ShowEntries(std::vector<int32_t> entries)
{
    // An equal count means every entry only as long as the list holds no entry twice.
    const bool all = entries.size() == FItems.size();
    ShowRows(all, all ? std::vector<int32_t>{} : std::move(entries));
}

void TKXListModel::ShowRows(bool all, std::vector<int32_t> entries)
{
    // An unchanged set of rows emits nothing, which spares the views a new layout.
    if (all && FAllVisible)
        return;
    if (!all && !FAllVisible && entries == FVisible)
        return;
    ChangeRows(
        [&] {
            FAllVisible = all;
            FVisible = all ? std::vector<int32_t>{} : std::move(entries);
        },
        [](int oldEntry) { return oldEntry; });
}

void TKXListModel::AppendRows(const std::vector<int32_t>& entries)
{
    if (entries.empty())
        return;
    if (FAllVisible) {
        // Every entry is a row already; only a filter that found them all appends so.
        return;
    }
    // With 3 rows and 2 new entries the inserted rows are 3 to 4. Entries given out of order would
    // break the binary search in RowOfEntry.
    const int first = int(FVisible.size());
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    FVisible.insert(FVisible.end(), entries.begin(), entries.end());
    endInsertRows();
}

void TKXListModel::ChangeRows(const std::function<void()>& change, const std::function<int(int)>& newEntryOfOld)
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    // Rows are turned into entries before the change, while the old mapping still holds.
    std::vector<int> oldEntries;
    oldEntries.reserve(size_t(persistent.size()));
    for (const QModelIndex& index : persistent)
        oldEntries.push_back(EntryOfRow(index.row()));
    change();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        // The path is old row, old entry, new entry, new row; a -1 on the way ends as an invalid
        // index, which Qt takes as removed.
        const int row = RowOfEntry(newEntryOfOld(oldEntries[size_t(i)]));
        moved.push_back(row < 0 ? QModelIndex() : index(row, persistent[i].column()));
    }
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged();
}

void TKXListModel::SetGroupMarks(std::vector<uint8_t> marks)
{
    FMarks = std::move(marks);
    FMarks.resize(FItems.size(), 0);
    RepaintAll();
}

void TKXListModel::ClearGroupMarks()
{
    std::fill(FMarks.begin(), FMarks.end(), uint8_t(0));
    RepaintAll();
}

void TKXListModel::SetColumns(std::vector<TKXModelColumn> columns)
{
    beginResetModel();
    FColumns = std::move(columns);
    endResetModel();
}

void TKXListModel::RemoveColumn(int column)
{
    if (column < 0 || column >= int(FColumns.size()))
        return;
    beginRemoveColumns(QModelIndex(), column, column);
    FColumns.erase(FColumns.begin() + column);
    endRemoveColumns();
}

void TKXListModel::SetColumnField(int column, int32_t field)
{
    // Just the stored number changes, without a signal or repaint.
    if (column >= 0 && column < int(FColumns.size()))
        FColumns[size_t(column)].Field = field;
}

void TKXListModel::SetControlColumnsShowText(bool value)
{
    if (FControlColumnsShowText == value)
        return;
    FControlColumnsShowText = value;
    RepaintAll();
}

bool TKXListModel::IsControlField(int32_t field)
{
    return field == fkxRate || field == fkxUserFlag || field == fkxHiden || field == fkxNL;
}

QString TKXListModel::CellText(TDBFieldID item, int column, bool singleLine) const
{
    if (!FDataBase || !item || column < 0 || column >= int(FColumns.size()))
        return {};
    const TKXModelColumn& col = FColumns[size_t(column)];
    try {
        if (col.IsTemplate())
            return FDataBase->Format(col.Template, item);
        return FDataBase->FieldAsString(TFields(col.Field), item, singleLine);
    } catch (const std::exception&) {
        return {}; // a template or field the catalogue refuses shows as an empty cell
    }
}

void TKXListModel::RepaintAll()
{
    // An empty model has no corner cells to name in the signal.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TKXListModel::RepaintEntry(int entry)
{
    const int row = RowOfEntry(entry);
    if (row >= 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TKXListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : VisibleCount();
}

int TKXListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TKXListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // FItems and FMarks are indexed by entry, not by row; under a filter the two numbers can
    // differ.
    const int entry = EntryOfRow(index.row());
    const TDBFieldID item = FItems[size_t(entry)];
    const TKXModelColumn& column = FColumns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        if (!FControlColumnsShowText && IsControlField(column.Field))
            return QString();
        return CellText(item, index.column(), true);
    case Qt::ToolTipRole:
        // Control columns have no tooltip even while they show their text.
        if (IsControlField(column.Field))
            return {};
        return CellText(item, index.column(), false);
    case FullTextRole:
        return CellText(item, index.column(), false);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.Alignment | Qt::AlignVCenter);
    case Qt::DecorationRole:
        return DecorationProvider ? DecorationProvider(item, column) : QVariant();
    case ItemIDRole:
        return QVariant::fromValue(quintptr(item));
    case GroupMarkRole:
        return int(FMarks[size_t(entry)]);
    case FieldRole:
        return column.Field;
    default:
        return {};
    }
}

QVariant TKXListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range are left to Qt's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(FColumns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TKXModelColumn& column = FColumns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return column.Caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.Alignment | Qt::AlignVCenter);
    case FieldRole:
        return column.Field;
    default:
        return {};
    }
}

Qt::ItemFlags TKXListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
