#include "views/list/KXList.h"

#include "catalogue/KXDataBase.h"
#include "controls/RateTrackbar.h"
#include "controls/SysImg.h"
#include "controls/TreeSeparator.h"
#include "templates/KXTemplateList.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXListCellEditor.h"
#include "views/list/KXListDelegate.h"
#include "views/list/KXListFilter.h"
#include "views/list/KXListFilterFrame.h"
#include "views/list/KXListFilterRun.h"
#include "views/list/KXListImages.h"
#include "views/list/KXListInput.h"
#include "views/list/KXListTopInfoLine.h"
#include "views/list/KXListNotificationList.h"
#include "views/list/KXProfileColors.h"
#include "views/models/KXGroupMarks.h"
#include "views/models/KXListModel.h"
#include "views/models/KXNotificationBridge.h"

#include "browse/KXColumnSets.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace {

// Restores a flag and runs the closing steps of an operation, also after an exception. While
// an exception unwinds, a failing closing step is dropped so that the first one goes on.
class TFinally
{
public:
    explicit TFinally(std::function<void()> action) : FAction(std::move(action)) {}
    ~TFinally() noexcept(false)
    {
        if (std::uncaught_exceptions() == FUnwinding) {
            FAction();
            return;
        }
        try {
            FAction();
        } catch (...) {
        }
    }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    std::function<void()> FAction;
    int FUnwinding = std::uncaught_exceptions();
};

QColor WithHalfAlpha(const QColor& color)
{
    QColor blended = color;
    blended.setAlpha(128);
    return blended;
}

} // namespace

TKXList::TKXList(TCustomKXDocument* dataSet, QWidget* parent)
    : TFixVirtualStringTree(parent), FDataSet(dataSet), FDataBase(dataSet ? dataSet->DocumentDataBase() : nullptr)
{
    FModel = new TKXListModel(FDataBase, this);
    FModel->DecorationProvider = [this](TDBFieldID item, const TKXModelColumn& column) -> QVariant {
        if (column.Field != fkxFileType || !FDataBase)
            return {};
        const int index = FileTypeImageIndex(FDataBase->FileType(item));
        if (index == CuePartImageIndex)
            return QIcon::fromTheme(QStringLiteral("media-optical-audio"));
        return ListSystemImages().Icon(index);
    };
    setModel(FModel);
    QAbstractItemDelegate* baseDelegate = itemDelegate();
    setItemDelegate(new TKXListDelegate(this));
    delete baseDelegate;
    FPlayListUndo.MaxCount = UndoSteps;
    const TKXProfileColors& colors = ListProfileColors();
    FHighLightGroupColor = colors.clKXGroupHightLight;
    FNPHighLightColor = colors.clKXPlayningBackGround;

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAutoScroll(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::sectionClicked, this, &TKXList::HeaderClick);
    // The header flips its own indicator on a click; the list's sort state decides it.
    connect(header(), &QHeaderView::sortIndicatorChanged, this, [this] {
        if (!FSettingIndicator)
            ShowSortIndicator(FSortGlyphShown);
    });
    connect(header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (HeaderPopUp)
            HeaderPopUp->popup(header()->mapToGlobal(at));
    });
    SetColumnSet(GetDefaultColumnSet());
    ConnectNotifications();
    FInput = new TKXListInput(this);
    StartTopInfoLine();
    FTypeToFilter = new TListTypeToFilter(this);
    StartFilterRuns();
    StartCellSelection(); // its keys go first: typing into a cell edits it rather than filters
}

TKXList::~TKXList()
{
    delete FEditLink; // it reaches back into the list
    FFilterRun.reset();
    SetFillHistory(nullptr);
    KillFillThread(true);
    for (const QPointer<TFillListTread>& worker : FStoppedWorkers) {
        if (!worker)
            continue;
        worker->Request()->Terminated = worker->Request()->MarksAbort = true;
        disconnect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->wait(); // it reads the catalogue, which may go right after the list
        delete worker.data();
    }
}

// --- notifications ---

void TKXList::ConnectNotifications()
{
    TKXNotificationBridge& bridge = TKXListNotificationList::Bridge();
    auto own = [this](TKXDataBase* db) { return IsOwnCatalogue(db); };
    connect(&bridge, &TKXNotificationBridge::Cleared, this, [this, own](TKXDataBase* db) { if (own(db)) Clear(); });
    connect(&bridge, &TKXNotificationBridge::ItemsDeleted, this,
            [this, own](TKXDataBase* db, const TDBFieldIDList&) { if (own(db)) OnItemsDeleted(); });
    connect(&bridge, &TKXNotificationBridge::FieldsChanged, this,
            [this, own](TKXDataBase* db, const TFieldSet& fields) { if (own(db)) OnFieldsChanged(fields); });
    connect(&bridge, &TKXNotificationBridge::TemplateDeleted, this,
            [this, own](TKXDataBase* db, int id) { if (own(db)) OnTemplateDeleted(id); });
    connect(&bridge, &TKXNotificationBridge::PlayListsDeleted, this,
            [this, own](TKXDataBase* db, const std::vector<TCustomDBPlayList*>& lists) { if (own(db)) OnPlayListsDeleted(lists); });
    connect(&bridge, &TKXNotificationBridge::PlayListChanged, this,
            [this, own](TKXDataBase* db, TCustomDBPlayList* list) { if (own(db)) OnPlayListChanged(list); });
    connect(&bridge, &TKXNotificationBridge::NowPlayingMoved, this,
            [this, own](TKXDataBase* db) { if (own(db)) OnNowPlayingMoved(); });
    connect(&bridge, &TKXNotificationBridge::PlayerListReplaced, this,
            [this, own](TKXDataBase* db, TCustomDBPlayList* list) { if (own(db)) OnPlayerListReplaced(list); });
    connect(&bridge, &TKXNotificationBridge::PlayListImageChanged, this,
            [this, own](TKXDataBase* db, TCustomDBPlayList* list) { if (own(db)) OnPlayListImage(list); });
    connect(&bridge, &TKXNotificationBridge::VisibilityChanged, this,
            [this, own](TKXDataBase* db) {
                if (!own(db))
                    return;
                FOldFilter.clear(); // records shown again were never tested against the text
                ApplyFilter(false);
            });
}

bool TKXList::IsOwnCatalogue(TKXDataBase* dataBase) const
{
    return FDataBase && dataBase == FDataBase;
}

void TKXList::OnItemsDeleted()
{
    KillFillThread(true); // a pending filling may hold the deleted records
    TKXDataBase* db = FDataBase;
    DropPendingMarks();
    const bool dropped = FModel->RemoveEntries([db](TDBFieldID item) { return item && !db->Exist(item); });
    if (!dropped)
        return;
    ApplyFilter(true);
    UpdateGroupMarks();
    DoItemChanged();
    DoFullItemsChange();
}

void TKXList::OnFieldsChanged(const TFieldSet& fields)
{
    RowsOrValuesChanged();
    UpdateTopInfoLine();
    if (FSorted && SortGlyphShown() && FieldsCanChangeSort(fields) && IDListAnyChanged(FModel->Items()))
        HideSort();
    viewport()->update();
}

void TKXList::OnTemplateDeleted(int templateID)
{
    for (int column = int(FColSet.size()) - 1; column >= 0; --column) {
        TKXListColumn& entry = FColSet[size_t(column)];
        if (entry.Field >= 0)
            continue;
        if (entry.Field < templateID) {
            ++entry.Field;
            FModel->SetColumnField(column, entry.Field);
        } else if (entry.Field == templateID) {
            FColSet.erase(FColSet.begin() + column);
            FSelectedColumns.erase(FSelectedColumns.begin() + column);
            if (FHeaderSortColumn == column)
                FHeaderSortColumn = -1;
            else if (FHeaderSortColumn > column)
                --FHeaderSortColumn;
            FModel->RemoveColumn(column);
        }
    }
    ShowSortIndicator(FSortGlyphShown);
}

void TKXList::OnPlayListsDeleted(const std::vector<TCustomDBPlayList*>& lists)
{
    if (!FData || std::find(lists.begin(), lists.end(), FData) == lists.end())
        return;
    FData = nullptr;
    FItemType = kxlkEdited;
    FTitle = QStringLiteral("Удаленный список воспроизведения");
    Clear();
    DoChange(currentIndex());
}

void TKXList::OnPlayListChanged(TCustomDBPlayList* list)
{
    if (!list)
        return;
    TCustomDBPlayList* history = FDataBase->PlayHistory();
    const bool shown = list == FData;
    const bool differs = !IDListEqual(list->List, FModel->Items());
    if (FKeepPlaylist && shown) {
        FItemType = FOldItemType = kxlkPlayList;
        FTitle = FOldTitle = list->Name();
        FImageIndex = FOldImageIndex = TCustomDBPlayList::DefaultImageIndex;
        FData = list;
        if (differs)
            RefillItems(list->List);
    } else if (FItemType == kxlkPlayList && FOldItemType == kxlkPlayList) {
        if (shown && differs)
            RefillItems(list->List);
    } else if (FItemType == kxlkPlayList && FOldItemType == kxlkHistory && list == history) {
        if (differs)
            RefillItems(list->List);
        RevertToOldKind();
        ScrollToLastRow();
    } else if (FItemType == kxlkPlayList) {
        if (shown && differs)
            RevertToOldKind();
    } else if (FItemType == kxlkHistory && list == history) {
        RefillItems(list->List);
        ScrollToLastRow();
    }
}

void TKXList::OnNowPlayingMoved()
{
    const int old = FNPIdxBuf;
    FNPIdxBuf = CurrentNowPlayingIndex();
    if (FItemType != kxlkPlayList)
        return;
    const int row = FModel->RowOfEntry(FNPIdxBuf);
    if (FAutoScrollToNowPlayning && row >= 0)
        scrollTo(FModel->index(row, 0), QAbstractItemView::EnsureVisible);
    FModel->RepaintEntry(old);
    FModel->RepaintEntry(FNPIdxBuf);
}

void TKXList::OnPlayerListReplaced(TCustomDBPlayList* list)
{
    if (FItemType != kxlkPlayList && !FKeepPlaylist)
        return;
    const bool ownList = FData && FDataBase->PlayLists()->IndexOf(FData) >= 0;
    if (!FKeepPlaylist && FOldItemType != kxlkPlayList && !ownList) {
        RevertToOldKind();
        DoChange(QModelIndex());
        DoChange(currentIndex());
        return;
    }
    viewport()->update();
    if ((FKeepPlaylist || FTemporalyKeepPlayList) && list) {
        FItemType = kxlkPlayList;
        FTitle = list->Name();
        FImageIndex = TCustomDBPlayList::DefaultImageIndex;
        FPlayListUndo.Clear();
        FData = list;
        RefillItems(list->List);
        HideSort();
    }
    DoChange(QModelIndex());
    DoChange(currentIndex());
}

void TKXList::OnPlayListImage(TCustomDBPlayList* list)
{
    if (list && list == FData)
        FImageIndex = list->ImageIndex();
}

void TKXList::RevertToOldKind()
{
    FData = nullptr;
    FItemType = FOldItemType;
    FTitle = FOldTitle;
    FImageIndex = FOldImageIndex;
    DoChange(QModelIndex());
    viewport()->update();
}

void TKXList::ScrollToLastRow()
{
    if (FModel->rowCount() > 0)
        scrollTo(FModel->index(FModel->rowCount() - 1, 0));
}

// --- the filling ---

void TKXList::SetItems(const TDBFieldIDList& items, uint8_t itemType, TCustomDBPlayList* playList,
                       const QString& title, bool keepPlayList, int imageIndex, TDBFieldID itemToSelect,
                       QObject* fromTree)
{
    if (FLocked) {
        TKXList* destination = nullptr;
        if (OnGetRedirectDectination)
            OnGetRedirectDectination(this, destination);
        if (destination && destination != this)
            destination->SetItems(items, itemType, playList, title, keepPlayList, imageIndex, itemToSelect, fromTree);
        return;
    }
    FTemporalyKeepPlayList = keepPlayList;
    if (FFilter.isEmpty() && HighLightOptions())
        HighLightOptions()->SetNeedHighLight(false);
    if (FFillHistory && !FFillThread)
        FFillHistory->BeforeFill(fromTree);
    if (OnBeforeFill)
        OnBeforeFill(this, fromTree);
    FFromTree = fromTree;

    clearSelection();
    FOldFilter.clear();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    FPlayListUndo.Clear();
    FOldItemType = itemType;
    FOldTitle = title;
    FOldImageIndex = imageIndex;
    FNPIdxBuf = CurrentNowPlayingIndex();

    if (itemType != kxlkPlayList && FSorted) {
        KillFillThread(false);
        StartFillWorker(items, itemType, playList, title, imageIndex, itemToSelect);
        ShowSortIndicator(true);
        return;
    }
    KillFillThread(false); // a direct filling replaces whatever a worker would bring
    FItemType = itemType;
    FData = playList;
    FTitle = title;
    FImageIndex = imageIndex;
    RefillItems(items);
    scrollToTop();
    ShowSortIndicator(false);
    if (itemToSelect)
        MoveSelectionTo(FindItem(itemToSelect), true);
    DoChange(QModelIndex());
}

TDBFieldIDList TKXList::Items() const
{
    return FModel->Items();
}

TDBFieldIDList TKXList::SelectedItems() const
{
    TDBFieldIDList items;
    for (int entry : SelectedIndexs())
        items.push_back(FModel->EntryItem(entry));
    return items;
}

TBaseList TKXList::SelectedIndexs() const
{
    TBaseList entries;
    if (!selectionModel())
        return entries;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            entries.push_back(FModel->EntryOfRow(row));
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

void TKXList::SetSelectionByIdx(const TBaseList& entries)
{
    QItemSelection selection;
    const int lastColumn = std::max(0, FModel->columnCount() - 1);
    for (int32_t entry : entries) {
        const int row = FModel->RowOfEntry(entry);
        if (row >= 0)
            selection.select(FModel->index(row, 0), FModel->index(row, lastColumn));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool TKXList::IsActivePlaylist() const
{
    return FData && PlayerPlayList && PlayerPlayList() == FData;
}

int TKXList::CurrentNowPlayingIndex() const
{
    return NowPlayingIndex ? NowPlayingIndex() : -1;
}

void TKXList::StartFillWorker(const TDBFieldIDList& items, uint8_t itemType, TCustomDBPlayList* data,
                              const QString& title, int imageIndex, TDBFieldID itemToSelect)
{
    if (!FDataBase)
        return;
    auto request = std::make_shared<TFillRequest>();
    request->FItems = items;
    request->FItemType = itemType;
    request->FData = data;
    request->FSortField = FSortField;
    request->FSortDirection = FSortDirection;
    request->FTitle = title;
    request->FImageIndex = imageIndex;
    request->FItemToSel = itemToSelect;
    request->DoSort = !FNoSortItems;
    if (FSortField == fkxNull)
        request->FormatStr = ColumnTemplate(FHeaderSortColumn);
    FFillRequest = request;
    FFillThread = new TFillListTread(*FDataBase, request, this,
                                     [this](const std::shared_ptr<TFillRequest>& done, TFillListTread::TPhase phase) {
                                         // Nothing may leave a queued call into the event loop.
                                         try {
                                             if (phase == TFillListTread::fpRows)
                                                 ApplyFill(done);
                                             else
                                                 ApplyMarks(done);
                                         } catch (const std::exception&) {
                                         }
                                     });
    connect(FFillThread, &QThread::finished, FFillThread, &QObject::deleteLater);
    FFillThread->start();
}

void TKXList::KillFillThread(bool wait)
{
    if (!FFillThread)
        return;
    TFillListTread* worker = FFillThread;
    FFillRequest->Terminated = true;
    FFillThread = nullptr;
    FFillRequest.reset();
    if (!wait) {
        KeepUntilEnded(worker);
        return;
    }
    disconnect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->wait();
    delete worker;
}

void TKXList::KeepUntilEnded(TFillListTread* worker)
{
    std::erase_if(FStoppedWorkers, [](const QPointer<TFillListTread>& w) { return w.isNull(); });
    FStoppedWorkers.push_back(worker);
}

void TKXList::ApplyFill(const std::shared_ptr<TFillRequest>& request)
{
    if (request->Terminated || request != FFillRequest)
        return;
    TFillListTread* worker = FFillThread;
    TFinally ended([this, request, worker] {
        request->Terminated = true;
        if (FFillRequest == request) {
            FFillRequest.reset();
            FFillThread = nullptr;
        }
        KeepUntilEnded(worker); // it still marks the groups, then frees itself
    });
    SetAdditionalHintTargetNode(QModelIndex());
    FItemType = request->FItemType;
    FData = request->FData;
    FTitle = request->FTitle;
    FImageIndex = request->FImageIndex;
    FFillThread = nullptr;
    FFillRequest.reset();
    RefillItems(request->FItems, request);
    ContentChanged();
    scrollToTop();
    if (request->FItemToSel)
        MoveSelectionTo(FindItem(request->FItemToSel), true);
}

void TKXList::ApplyMarks(const std::shared_ptr<TFillRequest>& request)
{
    if (request != FMarksRequest || request->MarksAbort)
        return;
    FMarksRequest.reset();
    if (SortGlyphShown() && request->MarksAllVisible && FModel->AllVisible()
        && request->Marks.size() == size_t(FModel->EntryCount()))
        FModel->SetGroupMarks(std::move(request->Marks));
    else
        UpdateGroupMarks();
}

void TKXList::DropPendingMarks()
{
    if (!FMarksRequest)
        return;
    FMarksRequest->MarksAbort = true;
    FMarksRequest.reset();
}

void TKXList::RefillItems(const TDBFieldIDList& items, const std::shared_ptr<TFillRequest>& marksComing)
{
    CompleteFilter(); // the selection to keep holds rows it has not shown yet
    DropPendingMarks();
    FMarksRequest = marksComing;
    const bool wasInternal = IsInternalFocusedChange;
    IsInternalFocusedChange = true;
    TDBFieldIDList marked;
    TFinally closing([&] {
        for (TDBFieldID item : marked)
            item->ClearCustMark(CustMarkSelection);
        IsInternalFocusedChange = wasInternal;
        DoItemChanged();
        DoFullItemsChange();
    });
    setUpdatesEnabled(false);
    TFinally repaint([this] { setUpdatesEnabled(true); });

    marked = SelectedItems();
    for (TDBFieldID item : marked)
        item->TakeCustMark(CustMarkSelection);
    const TDBFieldID focused = GetFocusedID();

    FModel->SetItems(items);
    if (!marked.empty())
        SelectMarkedRows();
    const QModelIndex focusRow = FindItem(focused);
    if (focusRow.isValid())
        selectionModel()->setCurrentIndex(focusRow, QItemSelectionModel::NoUpdate);
    for (TDBFieldID item : marked)
        item->ClearCustMark(CustMarkSelection);
    marked.clear();

    ApplyFilter(true);
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TKXList::SelectMarkedRows()
{
    QItemSelection selection;
    const int lastColumn = std::max(0, FModel->columnCount() - 1);
    int start = -1;
    const int rows = FModel->rowCount();
    for (int row = 0; row <= rows; ++row) {
        const bool marked = row < rows && FModel->RowItem(row) && FModel->RowItem(row)->HasCustMark(CustMarkSelection);
        if (marked && start < 0)
            start = row;
        if (!marked && start >= 0) {
            selection.select(FModel->index(start, 0), FModel->index(row - 1, lastColumn));
            start = -1;
        }
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TKXList::ApplyFilter(bool scrollToFocus)
{
    if (HighLightOptions())
        HighLightOptions()->SetSelectionOnly(false);
    FFilterScrollToFocus = scrollToFocus;
    if (!FFilter.isEmpty() || !FOldFilter.isEmpty()) {
        ApplyFilterText(); // it ends with FilterApplied, at once or when its run is finished
        return;
    }
    ShowAllFilteredRows();
    FilterApplied();
}

void TKXList::ApplyCatalogueVisibility()
{
    if (FDataBase && FDataBase->ShowHiden() && FDataBase->ShowCensured())
        FModel->SetVisibility({}); // the catalogue shows every record: no row needs a look
    else if (FDataBase) {
        TKXDataBase* db = FDataBase;
        FModel->SetVisibility([db](int, TDBFieldID item) { return !item || db->ItemVisible(item); });
    }
}

void TKXList::ContentChanged()
{
    if (FItemType == kxlkPlayList && FData && !IDListEqual(FData->List, FModel->Items()))
        FData->SetItems(FModel->Items());
    DoChange(QModelIndex());
}

void TKXList::Clear()
{
    TFixVirtualStringTree::Clear();
    KillFillThread(true);
    FModel->SetItems({});
    DoFullItemsChange();
}

void TKXList::SetItemType(uint8_t kind)
{
    FItemType = FOldItemType = kind;
    DoItemChanged();
}

void TKXList::DoChange(const QModelIndex& row)
{
    if (!row.isValid())
        RowsOrValuesChanged();
    UpdateTopInfoLine();
    if (OnChange)
        OnChange(this, row);
}

void TKXList::DoItemChanged()
{
    BuildMiniToolbar();
    DoChange(QModelIndex());
    if (OnItemChanged)
        OnItemChanged(this);
}

void TKXList::DoFullItemsChange()
{
    if (OnFullItemsChange)
        OnFullItemsChange(this);
}

int TKXList::GetSelCount() const
{
    return selectionModel() ? int(selectionModel()->selectedRows().size()) : 0;
}

int TKXList::GetItemsCount() const
{
    return FModel->EntryCount();
}

TDBFieldID TKXList::GetNodeID(const QModelIndex& node) const
{
    if (!node.isValid() || node.row() >= FModel->rowCount())
        return nullptr;
    return FModel->RowItem(node.row());
}

QModelIndex TKXList::FindItem(TDBFieldID item) const
{
    if (!item)
        return {};
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (FModel->RowItem(row) == item)
            return FModel->index(row, 0);
    return {};
}

TDBFieldID TKXList::GetFocusedID() const
{
    return GetNodeID(currentIndex());
}

void TKXList::MoveSelectionTo(const QModelIndex& node, bool center)
{
    clearSelection();
    if (!node.isValid())
        return;
    selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(node, center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

void TKXList::SelectItems(const TDBFieldIDList& items, bool clearSelection, bool scrollIntoView)
{
    if (clearSelection)
        this->clearSelection();
    for (TDBFieldID item : items)
        if (item)
            item->TakeCustMark(CustMarkSelection);
    TFinally unmark([&items] {
        for (TDBFieldID item : items)
            if (item)
                item->ClearCustMark(CustMarkSelection);
    });
    SelectMarkedRows();
    if (scrollIntoView) {
        const TBaseList selected = SelectedIndexs();
        if (!selected.empty())
            scrollTo(FModel->index(FModel->RowOfEntry(selected.front()), 0));
    }
}

QModelIndex TKXList::GetFirstNoSelectedAfterFocused(bool visibleOnly) const
{
    Q_UNUSED(visibleOnly); // hidden entries are no rows here
    const int rows = FModel->rowCount();
    if (rows == 0)
        return {};
    const int start = currentIndex().isValid() ? currentIndex().row() : 0;
    for (int row = start; row < rows; ++row)
        if (!selectionModel()->isRowSelected(row, QModelIndex()))
            return FModel->index(row, 0);
    for (int row = start - 1; row >= 0; --row)
        if (!selectionModel()->isRowSelected(row, QModelIndex()))
            return FModel->index(row, 0);
    return {};
}

// --- columns ---

TKXListColumns TKXList::ColumnSet() const
{
    TKXListColumns columns = FColSet;
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].Width = header()->sectionSize(int(i));
    return columns;
}

void TKXList::SetColumnSet(const TKXListColumns& columns)
{
    setUpdatesEnabled(false);
    TFinally repaint([this] { setUpdatesEnabled(true); });
    TDSFormatStrList* templates = FDataSet ? FDataSet->FormatStrList() : nullptr;
    std::vector<TKXModelColumn> shown;
    TKXListColumns kept;
    for (const TKXListColumn& entry : columns) {
        TKXModelColumn column;
        column.Field = entry.Field;
        if (entry.Field < 0) {
            if (!templates || templates->ItemIDToListIdx(entry.Field) < 0)
                continue; // the template was deleted
            column.Template = templates->GetFormatString(entry.Field);
            column.Caption = templates->Preview(entry.Field);
        } else {
            column.Caption = FieldCaption(uint8_t(entry.Field));
        }
        column.Alignment = ListColumnAlignment(entry.Field);
        shown.push_back(column);
        kept.push_back(entry);
    }
    FModel->SetColumns(std::move(shown));
    FColSet = kept;
    FSelectedColumns.assign(FColSet.size(), false);
    // Widths come from a screen with other fonts: a column is at least as wide as its caption.
    for (size_t i = 0; i < FColSet.size(); ++i) {
        header()->setSectionResizeMode(int(i), QHeaderView::Interactive);
        header()->resizeSection(int(i), std::max(FColSet[i].Width, header()->sectionSizeHint(int(i))));
    }
    if (FHeaderSortColumn >= int(FColSet.size()))
        FHeaderSortColumn = -1;
    ShowSortIndicator(FSortGlyphShown);
}

TKXListColumns TKXList::GetUpdatedFiledSet()
{
    TKXListColumns ordered;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical < 0 || logical >= int(FColSet.size()))
            continue;
        FColSet[size_t(logical)].Width = header()->sectionSize(logical);
        ordered.push_back(FColSet[size_t(logical)]);
    }
    return ordered;
}

void TKXList::ApplySavedFieldSet(const QString& name)
{
    TKXColSetList* sets = FDataSet ? FDataSet->ColSetList() : nullptr;
    if (!sets)
        return;
    const int index = sets->IndexOf(name);
    if (index >= 0)
        SetColumnSet(sets->GetKXColSetListItem(index).ColSet);
}

QString TKXList::ColumnTemplate(int column) const
{
    if (column < 0 || column >= int(FModel->Columns().size()))
        return {};
    const TKXModelColumn& shown = FModel->Columns()[size_t(column)];
    return shown.IsTemplate() ? shown.Template : QString();
}

QString TKXList::GetDBText(const QModelIndex& node, int column, bool singleLine) const
{
    return FModel->CellText(GetNodeID(node), column, singleLine);
}

// --- sorting and groups ---

void TKXList::HeaderClick(int column)
{
    if (column < 0 || column >= int(FColSet.size()))
        return;
    const int previous = FHeaderSortColumn;
    const int32_t field = FColSet[size_t(column)].Field;
    FComplexColumnSort = field < 0;
    FSortField = FComplexColumnSort ? fkxNull : TFields(field);
    FSortColumn = column;
    Sort(column == previous);
}

void TKXList::Sort(bool toggleDirection)
{
    if (FNoSortItems) {
        ShowSortIndicator(FSortGlyphShown);
        return;
    }
    AddUndoStep(QStringLiteral("Сортировка"));
    if (FSortField != fkxNull)
        for (size_t column = 0; column < FColSet.size(); ++column)
            if (FColSet[column].Field == StripFieldFlag(FSortField)) {
                FSortColumn = int(column);
                break;
            }
    FSorted = true;
    FHeaderSortOrder = toggleDirection && FHeaderSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder;
    FHeaderSortColumn = FSortColumn;
    FSortDirection = FHeaderSortOrder == Qt::DescendingOrder ? -1 : 1;
    ShowSortIndicator(true);

    TDBFieldIDList items = FModel->Items();
    if (const std::shared_ptr<TFillRequest> pending = FFillRequest) {
        // The pending filling is the one to sort. Its worker sorts those IDs in place, so it is
        // stopped first; told to stop, its sort ends at once.
        KillFillThread(true);
        items = pending->FItems;
    }
    StartFillWorker(items, FItemType, FData, FTitle, FImageIndex, nullptr);
}

void TKXList::SetSortField(TFields field)
{
    if (FSortField == field)
        return;
    FSortField = field;
    Sort(false);
}

void TKXList::SetSorted(bool value)
{
    if (value)
        Sort(false);
    else
        FSorted = false;
}

void TKXList::SetNoSortItems(bool value)
{
    FNoSortItems = value;
    ShowSortIndicator(true);
}

void TKXList::ShowSortIndicator(bool shown)
{
    FSortGlyphShown = shown;
    FSettingIndicator = true;
    const bool visible = shown && FHeaderSortColumn >= 0 && FHeaderSortColumn < int(FColSet.size());
    header()->setSortIndicatorShown(visible);
    header()->setSortIndicator(visible ? FHeaderSortColumn : -1, FHeaderSortOrder);
    FSettingIndicator = false;
}

bool TKXList::SortGlyphShown() const
{
    return FSortGlyphShown;
}

void TKXList::HideSort()
{
    DropPendingMarks();
    ShowSortIndicator(false);
    FModel->ClearGroupMarks();
}

void TKXList::ShowSort()
{
    ShowSortIndicator(true);
    UpdateGroupMarks();
}

bool TKXList::FieldsCanChangeSort(const TFieldSet& fields) const
{
    if (FSortField != fkxNull)
        return FieldSetIndexOf(fields, StripFieldFlag(FSortField)) >= 0;
    const QString templ = ColumnTemplate(FHeaderSortColumn);
    if (templ.isEmpty())
        return false;
    return std::any_of(fields.begin(), fields.end(), [&templ](TFields field) { return TemplateUsesField(field, templ); });
}

void TKXList::UpdateGroupMarks()
{
    TFinally repaint([this] { viewport()->update(); });
    if (!FDataBase || !SortGlyphShown() || FHeaderSortColumn < 0 || FHeaderSortColumn >= int(FColSet.size()))
        return;
    if (FMarksRequest && FModel->AllVisible())
        return; // the worker's marks of this filling are on their way
    DropPendingMarks();
    const TKXModelColumn& column = FModel->Columns()[size_t(FHeaderSortColumn)];
    const TGroupEqual equal = column.IsTemplate() ? TemplateGroupEqual(*FDataBase, column.Template)
                                                  : FieldGroupEqual(*FDataBase, TFields(column.Field));
    const bool never = false;
    std::vector<uint8_t> marks = ComputeGroupMarks(
        FModel->Items(), [this](int entry) { return FModel->RowOfEntry(entry) >= 0; }, equal, never);
    FModel->SetGroupMarks(std::move(marks));
}

uint8_t TKXList::GetGroup(const QModelIndex& node) const
{
    if (!node.isValid() || node.row() >= FModel->rowCount())
        return 0;
    return FModel->GroupMark(FModel->EntryOfRow(node.row()));
}

void TKXList::SetGroupHlType(TGroupHlType type)
{
    FGroupHlType = type;
    viewport()->update();
}

void TKXList::SetHighLightGroupColor(const QColor& color)
{
    FHighLightGroupColor = color;
    viewport()->update();
}

void TKXList::SetNPHighLightColor(const QColor& color)
{
    FNPHighLightColor = color;
    viewport()->update();
}

void TKXList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int entry = FModel->EntryOfRow(index.row());
    const uint8_t marks = FModel->GroupMark(entry);
    const bool nowPlaying = IsActivePlaylist() && entry == FNPIdxBuf;
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    if (nowPlaying)
        painter->fillRect(row, WithHalfAlpha(FNPHighLightColor));
    if (FGroupHlType == hlFill) {
        if (marks & kxgmOddGroup)
            painter->fillRect(row, WithHalfAlpha(FHighLightGroupColor));
        if (nowPlaying)
            painter->fillRect(row, WithHalfAlpha(FNPHighLightColor));
    } else if (marks & kxgmGroupStart) {
        DrawFadingLine(*painter, QRect(row.left(), row.top(), row.width(), 1), ListProfileColors().clKXDropMarkColor);
    }
    TFixVirtualStringTree::drawRow(painter, option, index);
}

QWidget* TKXList::TreeLink() const
{
    return InternalSerchRedirect ? InternalSerchRedirect->TreeLink() : FTreeLink.data();
}
