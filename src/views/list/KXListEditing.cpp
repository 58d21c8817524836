// The row edits of TKXList in play-list mode: deleting, cropping, inserting and pasting rows,
// the record and file clipboard, and dragging rows within a list, between lists and from and
// to the file manager. Every edit is one undo step, and a shown play list is rewritten.
#include "views/list/KXList.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDBIDLists.h"
#include "catalogue/KXNotifications.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXListClipboard.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <exception>

namespace {

constexpr int EditedListImage = 44;
constexpr uint32_t kxnRowsDragStarted = 61;
constexpr uint32_t kxnFileDragDropped = 62;

// Runs the closing step of an operation also when it fails half-way.
class TAtEnd
{
public:
    explicit TAtEnd(std::function<void()> action) : FAction(std::move(action)) {}
    ~TAtEnd()
    {
        // A destructor that lets an exception out ends the program, and this one may run while
        // another exception is already unwinding, so a failing closing step is swallowed.
        try {
            FAction();
        } catch (...) {
        }
    }
    // A copy would run the closing step a second time.
    TAtEnd(const TAtEnd&) = delete;
    TAtEnd& operator=(const TAtEnd&) = delete;

private:
    std::function<void()> FAction;
};

} // namespace

// --- editing the filling ---

void TKXList::DetachFilling()
{
    // Turns a filling that came from elsewhere into one the user may edit. A filling of any other
    // type falls through both branches unchanged, so repeated calls do no harm.
    if (FItemType <= kxlkList) {
        // The history is told first, while type and title still describe the filling about to be
        // given up.
        if (FFillHistory)
            FFillHistory->BeforeFill(nullptr);
        FItemType = FOldItemType = kxlkEdited;
        FImageIndex = FOldImageIndex = EditedListImage;
        FOldTitle = FTitle;
        FFromTree = nullptr;
        DoItemChanged();
    } else if (FItemType == kxlkPlayList && FOldItemType != kxlkPlayList) {
        if (FFillHistory) {
            // The history records the filling as it was before the player's list replaced it.
            std::swap(FItemType, FOldItemType);
            std::swap(FTitle, FOldTitle);
            // Declared after the swaps, so the exchange is undone when the block ends, also when
            // BeforeFill throws.
            TAtEnd back([this] {
                std::swap(FItemType, FOldItemType);
                std::swap(FTitle, FOldTitle);
            });
            FFillHistory->BeforeFill(nullptr);
        }
        FItemType = FOldItemType = kxlkPlayList;
        if (FData)
            FTitle = FOldTitle = FData->Name();
        FFromTree = nullptr;
        FTemporalyKeepPlayList = true;
        DoItemChanged();
    }
}

// With listUpdate false just the rows go: no detaching, undo step, content notice or player
// change. DropRows uses that form because it has done the recording itself and inserts the rows
// again right after.
void TKXList::DeleteSelection(bool listUpdate)
{
    CompleteFilter(); // rows still to come may be selected
    const TBaseList selected = SelectedIndexs();
    if (selected.empty())
        return;
    if (listUpdate) {
        DetachFilling();
        AddCurStateToUndo(QStringLiteral("Удаление элементов"));
    }
    const bool wasActive = IsActivePlaylist();
    // The row to become current is looked up before the removal and kept as an entry number,
    // because rows cannot be compared across the change.
    const QModelIndex next = GetFirstNoSelectedAfterFocused(true);
    const int nextEntry = next.isValid() ? FModel->EntryOfRow(next.row()) : -1;
    const int nowPlaying = CurrentNowPlayingIndex();
    // The binary searches here and below need the selected entry numbers in ascending order.
    const bool removedNowPlaying = std::binary_search(selected.begin(), selected.end(), nowPlaying);

    std::vector<char> drop(size_t(FModel->EntryCount()), 0);
    for (int32_t entry : selected)
        drop[size_t(entry)] = 1;
    // The predicate gets a record, not a position, and the same record may stand in the list
    // twice, so it counts its own calls. This relies on RemoveEntries asking once per entry, from
    // first to last.
    size_t entry = 0;
    FModel->RemoveEntries([&](TDBFieldID) { return drop[entry++] != 0; });
    // Entries move up by the number of deleted ones before them. With 2, 3 and 5 deleted, entry 6
    // has three before it and becomes entry 3.
    const int nextAfter = nextEntry < 0 ? -1
                                        : nextEntry - int(std::lower_bound(selected.begin(), selected.end(), nextEntry)
                                                          - selected.begin());
    clearSelection();
    const int nextRow = FModel->RowOfEntry(nextAfter);
    if (nextRow >= 0)
        selectionModel()->setCurrentIndex(FModel->index(nextRow, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DoFullItemsChange();
    if (listUpdate) {
        DoChange(QModelIndex());
        DoChange(currentIndex());
        ContentChanged();
        // The player goes on with the first remaining row after the one it played, in the
        // rewritten list; when the deleted rows were the last, it stops.
        if (removedNowPlaying && wasActive) {
            // Counts what remains up to and including the played row, which is the new number of
            // its first remaining successor. With 2, 4 and 5 deleted while 4 played, 5 - 2 = 3,
            // the place where old entry 6 now stands.
            const int kept = nowPlaying + 1
                             - int(std::upper_bound(selected.begin(), selected.end(), nowPlaying) - selected.begin());
            if (kept < FModel->EntryCount() && PlayerPlay)
                PlayerPlay(kept);
            else if (kept >= FModel->EntryCount() && PlayerStop)
                PlayerStop();
        }
    }
    UpdateGroupMarks();
}

void TKXList::CropSelection()
{
    // Rows a running filter has yet to show must be there before the selection is compared with
    // the rows.
    CompleteFilter();
    DetachFilling();
    AddCurStateToUndo(QStringLiteral("Удаление"));
    // The marks are kept per entry while the loop walks the shown rows, so EntryOfRow translates.
    // Without a selection every shown row would be marked; cbCanCrop tells whether there is one.
    std::vector<char> drop(size_t(FModel->EntryCount()), 0);
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (!selectionModel()->isRowSelected(row, QModelIndex()))
            drop[size_t(FModel->EntryOfRow(row))] = 1; // rows the filter hides stay
    size_t entry = 0;
    FModel->RemoveEntries([&](TDBFieldID) { return drop[entry++] != 0; });
    DoFullItemsChange();
    ContentChanged();
}

// Pass isAction as false when the caller has already detached the filling and recorded the undo
// step, as DropRows does; otherwise one drop would take two undo steps.
void TKXList::InsetToList(const TDBFieldIDList& items, int insertPos, bool isAction)
{
    if (isAction) {
        DetachFilling();
        AddCurStateToUndo(QStringLiteral("Вставка"));
    }
    TDBFieldIDList all = FModel->Items();
    // Positions outside the list are pulled to its nearest end, so a too large one appends.
    insertPos = std::clamp(insertPos, 0, int(all.size()));
    IDListInsert(all, insertPos, items);
    clearSelection();
    FModel->SetItems(std::move(all));
    const int lastColumn = std::max(0, FModel->columnCount() - 1);
    if (!items.empty()) {
        // Entry numbers serve as row numbers here, which is why the selection is made before the
        // filter is applied again. Four items inserted at 3 select rows 3 to 6.
        const int last = insertPos + int(items.size()) - 1;
        selectionModel()->select(QItemSelection(FModel->index(insertPos, 0), FModel->index(last, lastColumn)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without reducing the selection just made.
        selectionModel()->setCurrentIndex(FModel->index(insertPos, 0), QItemSelectionModel::NoUpdate);
    }
    ApplyFilter(false);
    HideSort(); // the order is now the user's
    DoFullItemsChange();
    ContentChanged();
}

// Returns the records that may be added under the duplicates setting. An empty result tells the
// callers to insert nothing, whether all were duplicates or the user cancelled.
TDBFieldIDList TKXList::FilterDuplicates(const TDBFieldIDList& ids)
{
    if (!FDataBase)
        return ids;
    if (DefaultPlayListDupMode == pldupIgnore) {
        TDBFieldIDList fresh = ids;
        IDListExclude(fresh, FModel->Items());
        return fresh;
    }
    // Any mode other than asking, or no handler to ask with, lets duplicates in.
    if (DefaultPlayListDupMode != pldupUserQuery || !FDataBase->OnDataQuery)
        return ids;
    TDBFieldIDList present;
    IDListIntersect(FModel->Items(), ids, present);
    if (present.empty())
        return ids;
    TKXMultiQueryParam answer;
    FDataBase->OnDataQuery(FDataBase, kxqPlayListDuplicates, answer, window());
    // Skipping and aborting both drop the whole batch, including records that are not duplicates.
    if (answer.SkipCurrent || answer.SkipAll || answer.AbortAction)
        return {};
    if (NotifyNumberOf(answer.Data) != pldupIgnore)
        return ids;
    TDBFieldIDList fresh = ids;
    IDListExclude(fresh, present);
    return fresh;
}

// --- the record and file clipboard ---

bool TKXList::cbCanCopy() const
{
    return GetSelCount() > 0;
}

bool TKXList::cbCanCrop() const
{
    return GetSelCount() > 0;
}

bool TKXList::cbCanPaste() const
{
    if (FWorkMode == wmEditor)
        return EditorCanPaste();
    // Asking may throw; for a question about enabling a command that simply counts as no.
    try {
        return FDataBase && FDataBase->ClipBrd() && !FDataBase->ClipBrd()->List.empty();
    } catch (const std::exception&) {
        return false;
    }
}

void TKXList::cbCopy()
{
    CompleteFilter();
    if (FWorkMode == wmEditor) {
        EditorCopy();
        return;
    }
    if (!FDataBase)
        return;
    const TDBFieldIDList selected = SelectedItems();
    // The selection goes to two places: the catalogue's own clipboard, which cbPaste reads, and
    // the system clipboard below, which carries the rows together with their files.
    FDataBase->ClipBrd()->SetItems(selected);
    TDropFileSource& files = SharedDropFileSource();
    files.Files = UsableListFiles(*FDataBase, selected, false, window());
    // The system clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(MakeListMimeData(FDataBase, selected, files.Files));
}

void TKXList::cbCut()
{
    CompleteFilter();
    if (FWorkMode == wmEditor) {
        // In editor mode cutting empties the cell values and leaves the rows in the list.
        EditorCopy();
        emClearSelection();
        return;
    }
    if (!FDataSet)
        return;
    // Copying comes first, since it reads the selection that the deletion removes.
    cbCopy();
    DeleteSelection(true);
    clearSelection();
}

void TKXList::cbPaste()
{
    if (FWorkMode == wmEditor) {
        if (EditorCanPaste())
            EditorPaste();
        return;
    }
    if (!FDataSet || !cbCanPaste())
        return;
    const TDBFieldIDList ids = FilterDuplicates(FDataBase->ClipBrd()->List);
    if (ids.empty())
        return;
    // Rows are pasted before the current one, or at the end when there is none. The row is
    // translated to an entry because a filter may hide entries above it.
    const int position = currentIndex().isValid() ? FModel->EntryOfRow(currentIndex().row()) : FModel->EntryCount();
    InsetToList(ids, position, true);
}

// --- drag and drop ---

void TKXList::startDrag(Qt::DropActions supportedActions)
{
    SetAdditionalHintTargetNode(QModelIndex());
    const TDBFieldIDList selected = SelectedItems();
    if (selected.empty())
        return;
    FDropFileSource.Files = FDataBase ? UsableListFiles(*FDataBase, selected, true, window()) : QStringList();
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeListMimeData(FDataBase, selected, FDropFileSource.Files));
    SetDragSourceControl(this);
    // RowDropAction and dropEvent know a drag of this program by the registered source. It has to
    // be cleared however the drag ends, or a later drag from outside would be taken for one of
    // ours.
    TAtEnd ended([] { SetDragSourceControl(nullptr); });
    if (FDataBase)
        FDataBase->Notify(kxnRowsDragStarted, this);
    // Blocks until the drop or cancel, so the target list's dropEvent has already run when it
    // returns.
    const Qt::DropAction done = drag->exec(supportedActions | Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A drop outside the program took the files.
    if (done != Qt::IgnoreAction && !drag->target() && FDataBase)
        FDataBase->Notify(kxnFileDragDropped, this);
}

Qt::DropAction TKXList::RowDropAction(const QDropEvent* event) const
{
    QWidget* source = GetDragSourceControl();
    Qt::DropAction action = Qt::IgnoreAction;
    if (!source) {
        TDBFieldIDList rows;
        // Without a registered source, rows count only if they decode against this database; files
        // count only if a handler is there to receive them. Either way it is a copy.
        const bool ownRows = FDataBase && DecodeListRows(*FDataBase, event->mimeData(), rows);
        if (ownRows || (OnDropFiles && !ReadListMimeFiles(event->mimeData()).isEmpty()))
            action = Qt::CopyAction;
    } else if (auto* list = qobject_cast<TKXList*>(source)) {
        if (list->FDataSet != FDataSet)
            action = Qt::IgnoreAction;
        else if (list == this) {
            // Dropping the selection onto one of its own rows has no meaningful target, so it is
            // refused; elsewhere in the same list it is a move.
            const QModelIndex under = indexAt(event->position().toPoint());
            action = under.isValid() && selectionModel()->isRowSelected(under.row(), QModelIndex())
                         ? Qt::IgnoreAction
                         : Qt::MoveAction;
        } else if (FData && list->FData == FData)
            action = Qt::IgnoreAction; // both show the same play list
        else
            action = event->proposedAction();
    }
    // The handler has the last word: it may change the action, and clearing accept refuses the
    // drop whatever the action is.
    if (OnDragOver) {
        bool accept = action != Qt::IgnoreAction;
        OnDragOver(const_cast<TKXList*>(this), event, accept, action);
        if (!accept)
            action = Qt::IgnoreAction;
    }
    return action;
}

int TKXList::DropInsertEntry(const QPoint& at) const
{
    const QModelIndex under = indexAt(at);
    if (!under.isValid())
        return FModel->EntryCount();
    const QRect rect = visualRect(under);
    // The upper half of a row means before it, the lower half after it. For a row at 40 that is 20
    // pixels high the centre is 49, so 48 inserts before and 49 after.
    if (at.y() < rect.center().y())
        return FModel->EntryOfRow(under.row());
    const int nextRow = under.row() + 1;
    // After a row means before the next shown one, not the entry number plus one, so entries
    // hidden between them stay above the inserted rows.
    return nextRow < FModel->rowCount() ? FModel->EntryOfRow(nextRow) : FModel->EntryCount();
}

void TKXList::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TKXList::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = RowDropAction(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TKXList::dropEvent(QDropEvent* event)
{
    const Qt::DropAction action = RowDropAction(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // Background filling is stopped before the drop changes the rows.
    KillFillThread(true);
    event->setDropAction(action);
    event->accept();
    if (GetDragSourceControl()) {
        DropRows(event);
        return;
    }
    TDBFieldIDList rows;
    // Rows are tried before files, because data made by MakeListMimeData carries both and rows
    // allow an exact insert position.
    if (FDataBase && DecodeListRows(*FDataBase, event->mimeData(), rows)) {
        rows = FilterDuplicates(rows);
        if (!rows.empty())
            InsetToList(rows, DropInsertEntry(event->position().toPoint()), true);
        return;
    }
    const QStringList files = ReadListMimeFiles(event->mimeData());
    if (OnDropFiles && !files.isEmpty())
        OnDropFiles(this, files);
}

void TKXList::DropRows(QDropEvent* event)
{
    auto* source = qobject_cast<TKXList*>(GetDragSourceControl());
    if (!source || !FDataBase)
        return;
    const bool move = event->dropAction() == Qt::MoveAction;
    // Taken while the rows still stand as the user saw them; deleting them first would shift what
    // lies under the pointer.
    int position = DropInsertEntry(event->position().toPoint());
    FDataBase->BeginUpdate();
    TAtEnd endUpdate([this] { FDataBase->EndUpdate(); });
    DetachFilling();
    AddCurStateToUndo(QStringLiteral("Вставка"));
    TDBFieldIDList rows;
    if (source == this) {
        rows = SelectedItems();
        if (move) {
            const TBaseList selected = SelectedIndexs();
            // Deleted rows above the target pull it up. With 1, 3 and 7 moved to position 5, two
            // lie before it and the insert goes to 3.
            position -= int(std::lower_bound(selected.begin(), selected.end(), position) - selected.begin());
            DeleteSelection(false); // the step is recorded already
        }
    } else {
        // Only rows from another list are checked for duplicates; a list's own rows are all
        // present in it and would be filtered out.
        rows = FilterDuplicates(source->SelectedItems());
    }
    InsetToList(rows, position, false);
    // The source gives its rows up only when they really arrived here: not when the
    // duplicates question was cancelled or every row was left out as a duplicate.
    if (source != this && move && !rows.empty())
        source->DeleteSelection(true);
}

// --- the fill history ---

void TKXList::SetFillHistory(TAbstractListFillHistory* history)
{
    if (FFillHistory == history)
        return;
    // The old history is detached before the new one is attached, so at no time do two of them
    // hold this list.
    if (FFillHistory)
        FFillHistory->AttachList(nullptr);
    FFillHistory = history;
    if (FFillHistory)
        FFillHistory->AttachList(this);
}
