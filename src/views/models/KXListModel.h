#pragma once
// TKXListModel: the rows of a catalogue list as a flat table model. It holds the filling (one
// item ID per entry, in order), one group-mark byte per entry and the columns; every text is
// asked from the catalogue when a cell is painted, so data() costs one field read or one
// template rendering per cell and takes no lock (the main thread reads the catalogue freely).
//
// Entries and rows: an entry is a place in the filling; a row is a visible entry. While every
// entry is visible the two are the same numbers and nothing more is stored; a filter keeps the
// ascending list of visible entries (4 bytes each). Changing the visibility keeps persistent
// indexes (the view's selection and focus) on their entries; an index of an entry that goes
// hidden becomes invalid.
//
// Group marks (bits of one byte): 0x01 the row starts a group, 0x02 the row is in an odd
// group, 0x04 the row ends its group. A new filling starts with all marks 0.
//
// Thread rules: main thread only.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

class TKXDataBase;

enum : uint8_t { kxgmGroupStart = 0x01, kxgmOddGroup = 0x02, kxgmGroupEnd = 0x04 };

// One column as the model shows it: a field (Field >= 0) or a template (Field < 0, its text in
// Template), with the header caption and the cell alignment.
struct TKXModelColumn
{
    int32_t Field = 0;
    QString Template;
    QString Caption;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool IsTemplate() const { return Field < 0; }
};

class TKXListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TRoles {
        ItemIDRole = Qt::UserRole + 1, // the entry's TDBFieldID as a quintptr
        GroupMarkRole,                 // the entry's group-mark byte
        FullTextRole,                  // the cell text with every line
        FieldRole,                     // the column's Field
    };
    // Gives a cell its icon; an invalid value for none.
    using TDecorationProvider = std::function<QVariant(TDBFieldID item, const TKXModelColumn& column)>;

    explicit TKXListModel(TKXDataBase* dataBase, QObject* parent = nullptr);

    TKXDataBase* DataBase() const { return FDataBase; }

    // --- the filling ---
    const TDBFieldIDList& Items() const { return FItems; }
    int EntryCount() const { return int(FItems.size()); }
    TDBFieldID EntryItem(int entry) const { return FItems[size_t(entry)]; }
    // A new filling: all entries visible, all marks 0 (or the given marks, one per entry).
    void SetItems(TDBFieldIDList items);
    void SetItems(TDBFieldIDList items, std::vector<uint8_t> marks);
    // The filling, marks and rows of another model (a copy of a list).
    void CopyRowsFrom(const TKXListModel& source);
    // Removes the entries for which drop says so, keeping the others' order and marks.
    bool RemoveEntries(const std::function<bool(TDBFieldID)>& drop);

    // --- rows ---
    int VisibleCount() const { return FAllVisible ? EntryCount() : int(FVisible.size()); }
    bool AllVisible() const { return FAllVisible; }
    int EntryOfRow(int row) const { return FAllVisible ? row : FVisible[size_t(row)]; }
    int RowOfEntry(int entry) const; // -1 when the entry is hidden or out of range
    TDBFieldID RowItem(int row) const { return FItems[size_t(EntryOfRow(row))]; }
    // Shows exactly the entries for which visible says so; every entry without a function.
    void SetVisibility(const std::function<bool(int entry, TDBFieldID item)>& visible);
    // Shows exactly the given entries (ascending), as SetVisibility does.
    void ShowEntries(std::vector<int32_t> entries);
    // Appends rows of entries (ascending, after every visible entry) without touching the
    // rows before them: a filter that goes on through the entries shows what it found.
    void AppendRows(const std::vector<int32_t>& entries);
    // Grows whenever the filling or the entry numbers change (SetItems, RemoveEntries): work
    // that holds entry numbers checks it.
    uint64_t Generation() const { return FGeneration; }

    // --- group marks ---
    uint8_t GroupMark(int entry) const { return FMarks[size_t(entry)]; }
    void SetGroupMarks(std::vector<uint8_t> marks); // one per entry; repaints
    void ClearGroupMarks();

    // --- columns ---
    const std::vector<TKXModelColumn>& Columns() const { return FColumns; }
    void SetColumns(std::vector<TKXModelColumn> columns);
    void RemoveColumn(int column);
    void SetColumnField(int column, int32_t field); // a template ID that moved; same text
    // In play-list mode the rating, flag, hidden and censored columns paint controls and show
    // no text; in editor mode they show their texts.
    void SetControlColumnsShowText(bool value);
    static bool IsControlField(int32_t field);

    // The text of a cell (empty for a column outside the set or when rendering fails).
    QString CellText(TDBFieldID item, int column, bool singleLine) const;

    TDecorationProvider DecorationProvider;

    // Repaints every cell (a change of field values).
    void RepaintAll();
    void RepaintEntry(int entry);

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Shows every entry, or exactly entries (ascending).
    void ShowRows(bool all, std::vector<int32_t> entries);
    // Changes which entries are rows; persistent indexes follow their entries.
    void ChangeRows(const std::function<void()>& change, const std::function<int(int)>& newEntryOfOld);

    TKXDataBase* FDataBase;
    TDBFieldIDList FItems;
    std::vector<uint8_t> FMarks;
    bool FAllVisible = true;
    std::vector<int32_t> FVisible; // ascending entries, while not all are visible
    uint64_t FGeneration = 0;
    std::vector<TKXModelColumn> FColumns;
    bool FControlColumnsShowText = false;
};
