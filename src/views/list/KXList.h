#pragma once
// TKXList: the catalogue list, a flat view of an ordered array of item IDs (the filling) in
// the columns of a column set. Rows hold IDs only; every text comes from the catalogue when a
// row is painted (TKXListModel). A filling arrives through SetItems, directly or, for a sorted
// list, through the sorting worker (TFillListTread), of which only the current one applies its
// result. A refill keeps the selection and the focused item, also when their rows moved. The
// list follows the catalogue's notifications: clearing, deletions, field changes that may
// break the order, deleted templates, play-list and player changes, shown hidden records.
//
// Embedding: construct it over the document (`new TKXList(&document, parent)`) and place it
// in a layout; it shows the default column set until a column set or saved state is applied,
// and starts empty (give it a filling with SetItems, e.g. the catalogue's AllItem() as kind
// 'N'). The window hooks NowPlayingIndex and PlayerPlayList to its player.
//
// Filling kinds (one byte): a field code below 77, or the letters 'M' to 'Z' (list kinds).
//
// Thread rules: main thread only; the sort runs in the worker.

#include "catalogue/KXPlayLists.h"
#include "items/KXFields.h"
#include "items/KXIDLists.h"
#include "util/KXBaseList.h"
#include "views/history/KXHistoryRecords.h"
#include "views/list/FillListTread.h"
#include "views/list/KXAbstractListFillHistory.h"
#include "views/list/FixVirtualStringTree.h"
#include "views/list/KXControlWithDBItems.h"
#include "views/list/KXListCellControls.h"
#include "views/list/KXListColumnSet.h"
#include "views/list/KXListFindOptions.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TCustomKXDocument;
class TKXDataBase;
class TKXListModel;
class TKXListInput;
class TKXListTopInfoLine;
class TKXListStatusCache;
class TKXImageList;
class TMToolbar;
class TMToolButton;
class TKXDBUndoList;
class TDBEditLink;
class TFindReplaceSet;
class TKXListCellInput;
class TKXListFilterRun;
class QTimer;

enum TGroupHlType { hlFill, hlSeparator };
enum TKXListWorkMode { wmPlayList, wmEditor };
enum TKXListViewType { tvtList, tvtAlbums };

// The list kinds.
enum : uint8_t {
    kxlkNewTab = 'M', kxlkAll = 'N', kxlkBranch = 'O', kxlkBranch2 = 'P', kxlkList = 'Q', kxlkOther = 'R',
    kxlkFound = 'S', kxlkPlayList = 'T', kxlkPlayListGroup = 'U', kxlkUpdate = 'V', kxlkEdited = 'W',
    kxlkHistory = 'X', kxlkTree = 'Y', kxlkUserFilter = 'Z',
};

class TKXList : public TFixVirtualStringTree, public IKXControlWithDBItems
{
    Q_OBJECT
public:
    static constexpr int UndoSteps = 300;

    using TOnBeforeListFill = std::function<void(TKXList* sender, QObject* fromTree)>;
    using TNotifyEvent = std::function<void(TKXList* sender)>;
    using TOnChange = std::function<void(TKXList* sender, const QModelIndex& row)>;
    using TOnGetListRedirect = std::function<void(TKXList* sender, TKXList*& destination)>;
    using TOnDropFiles = std::function<void(TKXList* sender, const QStringList& files)>;

    explicit TKXList(TCustomKXDocument* dataSet, QWidget* parent = nullptr);
    ~TKXList() override;

    TCustomKXDocument* DataSet() const { return FDataSet; }
    TKXDataBase* DataBase() const { return FDataBase; }
    TKXListModel& Model() const { return *FModel; }

    // --- the filling ---
    void SetItems(const TDBFieldIDList& items, uint8_t itemType, TCustomDBPlayList* playList, const QString& title,
                  bool keepPlayList = false, int imageIndex = -1, TDBFieldID itemToSelect = nullptr,
                  QObject* fromTree = nullptr);
    TDBFieldIDList Items() const;
    TDBFieldIDList SelectedItems() const; // in row order
    TCustomDBPlayList* Data() const { return FData; }
    uint8_t ItemType() const { return FItemType; }
    uint8_t OldItemType() const { return FOldItemType; }
    const QString& Title() const { return FTitle; }
    int ImageIndex() const { return FImageIndex; }
    QObject* ListFillFromTree() const { return FFromTree; }
    bool IsActivePlaylist() const;
    bool FillPending() const { return FFillThread != nullptr; }
    // The rows are shown and the worker still works out their group marks.
    bool GroupMarksPending() const { return FMarksRequest != nullptr; }

    bool Locked() const { return FLocked; }
    void SetLocked(bool value) { FLocked = value; }
    bool KeepPlaylist() const { return FKeepPlaylist; }
    void SetKeepPlaylist(bool value) { FKeepPlaylist = value; }
    bool AutoScrollToNowPlayning() const { return FAutoScrollToNowPlayning; }
    void SetAutoScrollToNowPlayning(bool value) { FAutoScrollToNowPlayning = value; }
    TKXListWorkMode WorkMode() const { return FWorkMode; }
    void SetWorkMode(TKXListWorkMode mode);

    // False keeps the list in play-list mode (editor mode is refused).
    bool Editable() const { return FEditable; }
    void SetEditable(bool value);

    // --- editor mode: the cell selection, cell clipboard and in-place editing (KXListCells.cpp) ---
    // The selected rows times the selected columns; the focused cell is the current index.
    bool ColumnSelected(int column) const;
    void SetColumnSelected(int column, bool selected);
    void ClearColumnSelection();
    // Selects every visible column between the two in display order, both included.
    void SelectColumnVisibleRange(int column1, int column2);
    std::vector<int> VisibleColumns() const; // display order
    int FocusedColumn() const;               // -1 when no cell has the focus
    // The field a column shows: fkxNull for a template column.
    TFields ColumnField(int column) const;
    // The column shows a field a user may change.
    bool ColumnEditable(int column) const;
    // Starts the in-place editor on the cell (editor mode only): typed replaces the text when
    // the edit starts by typing. False when the cell cannot be edited.
    bool EditCell(const QModelIndex& cell, const QString& typed = QString());
    TDBEditLink* EditLink() const { return FEditLink; }
    // The look of a cell of a selected row in editor mode: selected in the focused column,
    // tinted in the other selected columns (fields a user may change stronger), else plain.
    void StyleEditorCell(QStyleOptionViewItem* option, const QModelIndex& index) const;
    // The row height of the list's font: its pixel height plus 4, plus 8 in editor mode.
    int DefaultNodeHeight() const;
    // The anchor of a range of cells.
    struct TSelectionStartPos
    {
        QPersistentModelIndex Node;
        int Column = 0;
    };
    TSelectionStartPos SelStart;
    // The context menus of the two modes; none while a cell is edited.
    QMenu* PlayListPopUpMenu = nullptr;
    QMenu* EditorPopUpMenu = nullptr;
    QMenu* CurrentPopUpMenu() const;

    // --- editor mode: operations on the selected cells, each one undo step ---
    int SelectedColumnCount() const;
    void emClearSelection();
    // Letter-case modes applied in order (1 unchanged ... 8 back to Cyrillic).
    void ProcessStringInSelection(const std::vector<uint8_t>& modes);
    void StringCut(int leftCut, int rightCut, bool doTrim);
    bool SwithFields();
    void FormatPaste(const QString& fmtString, int startValue, int zeroCount);
    void AutoFill(const TFieldSet& fields, bool removeSpaces);
    // False: some rows' file names did not fit the template (they stay selected).
    bool DoFnToTag(const QString& shablon, TFields fromField, bool selColOnly, bool removeSpaces);
    // --- find and replace in the list ---
    void DoFind();
    void DoFindReplace();
    bool FindNext();
    bool FindFirst(const TFindReplaceOptions& options);
    // The 1-based position of the find text in the cell from startPos on; 0 absent, -1 when
    // the cell is not searched or does not match as a whole.
    int FindMath(const QModelIndex& node, int column, const TFindReplaceOptions& options, int startPos) const;
    bool SearchFrom(const QModelIndex& node, int column, const TFindReplaceOptions& options);
    // Replaces every following occurrence from the current match on; false when the focused
    // column shows no field that may be changed.
    bool DoReplaceAll(const TFindReplaceOptions& options);
    // Applies a rule set to the cells of the changeable fields (all rows, also those the
    // filter hides, or the selected ones); raises the rules' errors.
    void FindReplaceEx(const TFindReplaceSet& set, bool selOnly);
    const TFindReplaceOptions& FindReplaceOptions() const { return FFindReplaceOptions; }
    TKXListHighLightOptions* ListHighLightOptions() const;

    TDBFieldID GetNodeID(const QModelIndex& node) const;
    QModelIndex FindItem(TDBFieldID item) const;
    TDBFieldID GetFocusedID() const override;
    void MoveSelectionTo(const QModelIndex& node, bool center);
    void SelectItems(const TDBFieldIDList& items, bool clearSelection, bool scrollIntoView);
    TBaseList SelectedIndexs() const;          // entries of the selected rows, ascending
    void SetSelectionByIdx(const TBaseList& entries);
    QModelIndex GetFirstNoSelectedAfterFocused(bool visibleOnly) const;

    void Clear() override;
    void KillFillThread(bool wait);
    void SetItemType(uint8_t kind);
    virtual void ContentChanged();
    // Shows the rows the catalogue lets the list show; a filter text narrows them further.
    virtual void ApplyFilter(bool scrollToFocus);
    int GetSelCount() const override;
    int GetItemsCount() const override;
    void DoItemChanged();
    void DoFullItemsChange();

    // --- columns ---
    TKXListColumns ColumnSet() const;
    void SetColumnSet(const TKXListColumns& columns);
    TKXListColumns GetUpdatedFiledSet();
    void ApplySavedFieldSet(const QString& name);
    static TKXListColumns GetDefaultColumnSet() { return DefaultListColumnSet(); }
    QString ColumnTemplate(int column) const;
    QString GetDBText(const QModelIndex& node, int column, bool singleLine) const;

    // --- sorting and groups ---
    virtual void Sort(bool toggleDirection);
    TFields SortField() const { return FSortField; }
    void SetSortField(TFields field);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    int SortDirection() const { return FSortDirection; }
    int SortColumn() const { return FSortColumn; }
    bool ComplexColumnSort() const { return FComplexColumnSort; }
    bool NoSortItems() const { return FNoSortItems; }
    void SetNoSortItems(bool value);
    void HideSort();
    void ShowSort();
    bool SortGlyphShown() const;
    bool FieldsCanChangeSort(const TFieldSet& fields) const;
    void UpdateGroupMarks();
    uint8_t GetGroup(const QModelIndex& node) const;
    // Clicks the header of a column, as the user does with the left button.
    void HeaderClick(int column);

    TGroupHlType GroupHlType() const { return FGroupHlType; }
    void SetGroupHlType(TGroupHlType type);
    QColor HighLightGroupColor() const { return FHighLightGroupColor; }
    void SetHighLightGroupColor(const QColor& color);
    QColor NPHighLightColor() const { return FNPHighLightColor; }
    void SetNPHighLightColor(const QColor& color);
    TFields GroupField() const { return FGroupField; }
    void SetGroupField(TFields field) { FGroupField = field; }

    // --- the filter (KXListFilter.h; the fields, mode and case are shared by all lists) ---
    const QString& FilterStr() const { return FFilter; }
    void SetFilterStr(const QString& text);
    TFieldSet FilterFields() const;
    void SetFilterFields(const TFieldSet& fields);
    uint8_t FilterMode() const;
    void SetFilterMode(uint8_t mode);
    bool FilterCaseSens() const;
    void SetFilterCaseSens(bool value);
    // The settings dialog's answer; lists refilter at their next filtering.
    void ChangeFilterSetings(const TFieldSet& fields, int findMode, bool caseSens);
    // The fields of the field columns, in column order (template columns are left out).
    TFieldSet ColumnFields() const;
    // The type-to-filter box while it is shown.
    QWidget* FilterField() const;
    // A filter text shows the first screenful of its rows at once and finds the others
    // between events; true while it still looks. CompleteFilter finds them at once.
    bool FilterPending() const { return FFilterRun != nullptr; }
    void CompleteFilter();

    // --- row edits (KXListEditing.cpp) ---
    void DetachFilling();
    void DeleteSelection(bool listUpdate);
    void CropSelection();
    // Inserts before entry insertPos (the entry count appends); isAction records an undo step.
    void InsetToList(const TDBFieldIDList& items, int insertPos, bool isAction);
    // The IDs to insert into this list by the default duplicate rule; empty when the
    // duplicates question was cancelled.
    TDBFieldIDList FilterDuplicates(const TDBFieldIDList& ids);

    // --- state and undo (KXListState.cpp) ---
    TPlayListHistory& PlayListUndo() { return FPlayListUndo; }
    bool SaveState(const QString& regKey);
    bool LoadState(const QString& regKey);
    void SaveCurStateTo(TPlayListHistoryData& data, bool atributeOnly, bool linkPlayList);
    void RestoreStateFrom(TPlayListHistoryData& data, bool atributeOnly);
    void AddCurStateToUndo(const QString& undoAction, std::unique_ptr<TKXDBUndoList> dbDataUndo = nullptr);
    void UndoPlayListChange();
    void RedoPlayListChange();
    bool CanUndoPlayListChange() const { return FPlayListUndo.CanGoPrev(); }
    bool CanRedoPlayListChange() const { return FPlayListUndo.CanGoNext(); }
    // Records the list's state before an edit as an undo step with the caption.
    void AddUndoStep(const QString& action);
    // The same, also keeping the current values of the fields of the items, which going back
    // puts back.
    void AddUndoStep(const QString& action, const TFieldSet& fields, const TDBFieldIDList& items);
    // Goes back to the state before the last step; false when there is none.
    bool UndoStep();

    // --- the fill history (TKXListHistory) ---
    TAbstractListFillHistory* FillHistory() const { return FFillHistory; }
    void SetFillHistory(TAbstractListFillHistory* history);
    void SetListFillFromTree(QObject* tree) { FFromTree = tree; }
    // The play list the list shows and edits (a restored fill state links it again).
    void SetShownPlayList(TCustomDBPlayList* playList) { FData = playList; }

    QMenu* HeaderPopUp = nullptr;

    // The player as the list sees it: the now-playing row of the player's play list (-1 for
    // none) and that play list.
    std::function<int()> NowPlayingIndex;
    std::function<TCustomDBPlayList*()> PlayerPlayList;
    // Plays the entry of the player's play list, or stops it (deleting the now-playing row).
    std::function<void(int entry)> PlayerPlay;
    std::function<void()> PlayerStop;

    TOnBeforeListFill OnBeforeFill;
    TNotifyEvent OnItemChanged;
    TNotifyEvent OnFullItemsChange;
    TOnGetListRedirect OnGetRedirectDectination;
    TOnDropFiles OnDropFiles;
    TOnChange OnChange; // the row is invalid when the whole filling changed
    // Fired last over a drop: may change whether it is accepted and its action.
    std::function<void(TKXList* sender, const QDropEvent* event, bool& accept, Qt::DropAction& action)> OnDragOver;

    // --- painting, in-cell controls, mouse and keys (KXListInput.cpp) ---
    TKXListHotState& HotState() { return FHotState; }
    const TKXListHotState& HotState() const { return FHotState; }
    bool IsNowPlayingRow(const QModelIndex& index) const;
    // The base's colours, then the group and now-playing tints of the current profile.
    void UpdateColors() override;
    int HotSearchColumn() const; // the column of the hot-search cell, -1 when none
    void DoPlayNode(const QModelIndex& node);
    void ScrolToNowPlayning(bool center);
    void RepaintPlayingRow(int index);
    bool FindSameInDB(TDBFieldID itemID, TFields field);
    TKXList* InternalSerchRedirect = nullptr;
    // The tree that feeds this list (the tree of tree pages sets it); through the redirect list
    // when one is set.
    QWidget* TreeLink() const;
    void SetTreeLink(QWidget* tree) { FTreeLink = tree; }
    // The player as the list drives it; a hook left empty does nothing.
    std::function<bool()> CanUsePlayer;
    std::function<void(int index)> PlayPlayerIndex;                         // in the player's play list
    std::function<void(TCustomDBPlayList* list, int index)> PlayPlayList;   // a shown play list
    std::function<void(const TDBFieldIDList& items, int index)> PlayItems;  // the player's own list of them
    std::function<void()> SeekBack;
    std::function<void()> SeekForward;
    TNotifyEvent OnFindNext;
    TNotifyEvent OnFindDialog;
    TNotifyEvent OnFindReplaceDialog;
    // Asks for a record's missing removable disc; false when the user aborted.
    std::function<bool(TDBFieldID item)> AskForDisc;

    // --- the top information line, mini toolbar and album view link (KXListTopInfo.cpp) ---
    bool ShowTopInfoLine() const { return FShowTopStatus; }
    void SetShowTopInfoLine(bool value);
    QString TopInfoLineText() const;
    void SetTopInfoLineText(const QString& text);
    const QString& AdvHintText() const { return FAdvHintText; }
    int TopInfoLineHeight() const;
    TKXListTopInfoLine* TopInfoLine() const { return FTopInfoLine; }
    TMToolbar& MiniToolbar() const;
    void UpdateTopInfoLine();
    void InvalidateTopInfoLine();
    // The figures of all rows in the status must be worked out again.
    void RowsOrValuesChanged();
    void BuildMiniToolbar();
    static void SetListsImageList(TKXImageList* images);
    TKXListViewType ViewType() const { return FViewType; }
    void SetViewType(TKXListViewType type);
    QWidget* AlbumViewPlaceholder() const { return FAlbumPlaceholder; }
    static std::function<void(QWidget* mainWindow, TKXList* list)> ListPropertiesHook;
    static QMenu* ListTagWritePopup;
    static QMenu* ListColSetPopup;

    // --- the list as a command target (KXListCommandTarget.cpp) ---
    TDBFieldIDList GetSelectedItems() const override;
    TDBFieldIDList AllStoredItems() const override;
    bool ControlElIsMultiBaseEl() const override { return false; }
    QWidget* KXControl() override { return this; }
    TCustomKXDocument* GetDataSet() const override { return FDataSet; }
    bool cbCanCrop() const override;
    bool cbCanCopy() const override;
    bool cbCanPaste() const override;
    void cbCopy() override;
    void cbCut() override;
    void cbPaste() override;
    bool cbCanUndo() const override;
    bool cbCanRedo() const override;
    void cbUndo() override;
    void cbRedo() override;
    std::vector<TCustomDBPlayList*> SelectedPlayLists() const override;
    // A new list over the same document, a child of parent, with this list's filling, rows,
    // columns, sort, filter, kind, undo history, selection, focus and scroll position.
    TKXList* MakeClone(QWidget* parent);
    bool Filtrate(const QString& filterName);
    bool SelForFilter(const QString& filterName);
    bool SelForUserFlag();

protected:
    void updateGeometries() override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // The menu of the current mode; none while a cell is edited.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TKXListDelegate;
    void ConnectNotifications();
    bool IsOwnCatalogue(TKXDataBase* dataBase) const;
    void OnItemsDeleted();
    void OnFieldsChanged(const TFieldSet& fields);
    void OnTemplateDeleted(int templateID);
    void OnPlayListsDeleted(const std::vector<TCustomDBPlayList*>& lists);
    void OnPlayListChanged(TCustomDBPlayList* list);
    void OnNowPlayingMoved();
    void OnPlayerListReplaced(TCustomDBPlayList* list);
    void OnPlayListImage(TCustomDBPlayList* list);

    // marksComing: the worker whose group marks of these rows follow.
    void RefillItems(const TDBFieldIDList& items, const std::shared_ptr<TFillRequest>& marksComing = nullptr);
    void StartFillWorker(const TDBFieldIDList& items, uint8_t itemType, TCustomDBPlayList* data, const QString& title,
                         int imageIndex, TDBFieldID itemToSelect);
    void ApplyFill(const std::shared_ptr<TFillRequest>& request);
    void ApplyMarks(const std::shared_ptr<TFillRequest>& request);
    void DropPendingMarks();
    void KeepUntilEnded(TFillListTread* worker);
    void RevertToOldKind();
    void ScrollToLastRow();
    void SelectMarkedRows();
    void ShowSortIndicator(bool shown);
    void DoChange(const QModelIndex& row);
    int CurrentNowPlayingIndex() const;
    std::unique_ptr<TPlayListHistoryData> StateRecord(const QString& action) const;
    void StartTopInfoLine();
    void ShowAlbumPlaceholder(bool shown);
    bool ForFilteredRows(const QString& filterName, const std::function<void(int row, TDBFieldID item)>& passed);
    // Row edits: the source list's part of a drop onto this list.
    Qt::DropAction RowDropAction(const QDropEvent* event) const;
    void DropRows(QDropEvent* event);
    int DropInsertEntry(const QPoint& at) const;
    void ApplyCatalogueVisibility();
    void StepPlayListHistory(bool forward);
    void ApplyFilterText();
    // Editor mode (KXListCells.cpp and KXListEditorOps.cpp).
    void StartCellSelection();
    bool EditorCanPaste() const;
    void EditorCopy();
    void EditorPaste();
    QString CellFullText(int row, int column) const;
    bool RowSelected(int row) const;
    std::vector<int> SelectedRows() const;
    std::vector<int> TargetColumns(bool selectedOnly) const; // index order
    // Each selected cell of a changeable field through change, as one undo step.
    void ChangeSelectedCells(const QString& caption, const std::function<QString(const QString&)>& change);
    void ApplyFindOptions(const TFindReplaceOptions& options, int position, bool found);
    bool ReplaceWithQuestions(TFindReplaceOptions options);
    int NextSearchRow(int row, bool selOnly) const;
    // The filter's run through the entries (KXListFiltering.cpp).
    void StartFilterRuns();
    std::vector<char> ShownByLastFilter() const;
    TBaseList SelectionToKeep(int& focused) const;
    void ShowAllFilteredRows();
    int ScreenRowCount() const;
    void ShowFilterRows(const std::vector<int32_t>& entries, bool replace);
    void FilterStep();
    void FinishFilterRun();
    void StopFilterRun();
    void FilterApplied();

    TCustomKXDocument* FDataSet;
    TKXDataBase* FDataBase;
    TKXListModel* FModel;
    TKXListColumns FColSet;
    std::vector<bool> FSelectedColumns;
    TKXListWorkMode FWorkMode = wmPlayList;
    bool FEditable = true;
    bool FMouseISDown = false;
    TDBEditLink* FEditLink = nullptr;
    TKXListCellInput* FCellInput = nullptr;
    TFindReplaceOptions FFindReplaceOptions;
    friend class TKXListCellInput;
    friend class TDBEditLink;
    TCustomDBPlayList* FData = nullptr;
    uint8_t FItemType = kxlkNewTab;
    uint8_t FOldItemType = kxlkNewTab;
    QString FOldTitle;
    int FOldImageIndex = -1;
    QString FTitle;
    int FImageIndex = -1;
    TFillListTread* FFillThread = nullptr;
    std::shared_ptr<TFillRequest> FFillRequest;
    std::vector<QPointer<TFillListTread>> FStoppedWorkers; // told to stop, ending by themselves
    QPointer<QWidget> FTreeLink;
    std::shared_ptr<TFillRequest> FMarksRequest; // the applied filling whose marks are coming
    TGroupHlType FGroupHlType = hlFill;
    QColor FHighLightGroupColor;
    QColor FNPHighLightColor;
    QString FFilter;
    QString FOldFilter;
    int FSortDirection = 1;
    TFields FSortField = TFields(0);
    int FSortColumn = 0;
    int FHeaderSortColumn = -1;
    Qt::SortOrder FHeaderSortOrder = Qt::AscendingOrder;
    bool FSortGlyphShown = false;
    bool FComplexColumnSort = false;
    bool FSorted = false;
    TPlayListHistory FPlayListUndo;
    QObject* FFromTree = nullptr;
    int FNPIdxBuf = -1;
    bool FKeepPlaylist = false;
    bool FTemporalyKeepPlayList = false;
    bool FNoSortItems = false;
    bool FAutoScrollToNowPlayning = false;
    bool FLocked = false;
    TFields FGroupField = fkxNull;
    bool IsInternalFocusedChange = false;
    bool FSettingIndicator = false;
    TKXListHotState FHotState;
    TKXListInput* FInput = nullptr;
    TKXListTopInfoLine* FTopInfoLine = nullptr;
    bool FShowTopStatus = true;
    QString FAdvHintText;
    TKXListViewType FViewType = tvtList;
    QWidget* FAlbumPlaceholder = nullptr;
    bool FPlacingStrip = false;
    std::unique_ptr<TKXListStatusCache> FStatusCache;
    std::unique_ptr<TKXListStatusCache> FHintCache;
    TAbstractListFillHistory* FFillHistory = nullptr;
    TDropFileSource FDropFileSource;
    QObject* FTypeToFilter = nullptr;
    std::unique_ptr<TKXListFilterRun> FFilterRun;
    std::vector<int32_t> FFilterFound; // found by the run, not shown yet
    QElapsedTimer FFilterShownAt;    QTimer* FFilterStepTimer = nullptr;
    bool FFilterScrollToFocus = false;
    bool FFilterRowsChanging = false;
};
