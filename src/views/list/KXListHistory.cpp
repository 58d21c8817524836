/*
 * Keeps a queue of list states whose current element stands for the filling on show. BeforeFill
 * stores the list into that element and adds a new one; going back, forward or to an item stores
 * the list, moves the queue and loads the element reached. FIsInternalChange is set during such a
 * move, so a filling it causes is not recorded. The event filter turns keys and mouse buttons into
 * these moves, and some tree notifications empty the queue.
 */
#include "views/list/KXListHistory.h"

#include "views/list/KXList.h"
#include "views/list/KXListNotificationList.h"
#include "views/models/KXListModel.h"
#include "views/models/KXNotificationBridge.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int DefaultMaxHistory = 100;

// Tree pages deleted, changed or hidden, or all of them loaded or reset: the stored page
// indexes and node paths may no longer fit.
bool TreePagesChanged(uint32_t reason)
{
    return reason == 20 || reason == 21 || reason == 24 || reason == 25;
}

// A null source, or one that is not an item view, counts as not having several nodes selected.
bool ManyNodesSelected(QObject* source)
{
    auto* tree = qobject_cast<QAbstractItemView*>(source);
    return tree && tree->selectionModel() && tree->selectionModel()->selectedRows().size() > 1;
}

} // namespace

// One saver shared by all histories; it is empty until assigned through the reference, so it is
// tested before the call.
TKXListHistory::TTreePathSaver& TKXListHistory::TreePathSaver()
{
    static TTreePathSaver saver;
    return saver;
}

TKXListHistory::TTreePathRestorer& TKXListHistory::TreePathRestorer()
{
    static TTreePathRestorer restorer;
    return restorer;
}

TKXListHistory::TKXListHistory(QObject* owner) : TAbstractListFillHistory(owner)
{
    FFillListHistory.MaxCount = DefaultMaxHistory;
    FFillListHistory.OnChange = [this](THistory<TListFillHistoryData>*) {
        if (OnChange)
            OnChange(this);
    };
    connect(&TKXListNotificationList::Bridge(), &TKXNotificationBridge::Notified, this,
            [this](TKXDataBase*, uint32_t reason, void*, void*) { OnNotified(reason); });
}

TKXListHistory::~TKXListHistory()
{
    if (FList)
        FList->SetFillHistory(nullptr);
}

// The filters come off first, while FList still names the old list. Both objects are watched
// because mouse presses arrive at the viewport and key presses at the list.
void TKXListHistory::AttachList(TKXList* list)
{
    if (FList) {
        FList->removeEventFilter(this);
        FList->viewport()->removeEventFilter(this);
    }
    TAbstractListFillHistory::AttachList(list);
    if (list) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
}

bool TKXListHistory::CanGoNext() const
{
    return FList && FFillListHistory.CanGoNext();
}

bool TKXListHistory::CanGoPrev() const
{
    return FList && FFillListHistory.CanGoPrev();
}

// The state must be saved before Add, which makes a new element current. A filling from several
// selected nodes, or of a list that is still empty, records nothing.
void TKXListHistory::BeforeFill(QObject* fromTree)
{
    if (ManyNodesSelected(fromTree) || FIsInternalChange || !FList || FList->GetItemsCount() == 0)
        return;
    SaveListState(FFillListHistory.CurItem(), fromTree == nullptr);
    FFillListHistory.Add();
}

// The list is saved before the step, so the filling being left can be returned to. The destructor
// of restore puts the old flag back even when the step or the load throws.
void TKXListHistory::Move(const std::function<void()>& step)
{
    const bool was = FIsInternalChange;
    FIsInternalChange = true;
    struct TRestore
    {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FIsInternalChange, was};
    SaveListState(FFillListHistory.CurItem(), true);
    step();
    LoadListState(FFillListHistory.CurItem(), false);
}

void TKXListHistory::GoPrev()
{
    if (CanGoPrev())
        Move([this] { FFillListHistory.GoPrev(); });
}

void TKXListHistory::GoNext()
{
    if (CanGoNext())
        Move([this] { FFillListHistory.GoNext(); });
}

void TKXListHistory::GoToItem(TListFillHistory::TDec item)
{
    if (FList)
        Move([this, item] { FFillListHistory.SetCurrent(item); });
}

void TKXListHistory::SaveListState(TListFillHistoryData* historyItem, bool noPrev)
{
    if (FList)
        SaveListFillData(*FList, historyItem, noPrev);
}

void TKXListHistory::LoadListState(TListFillHistoryData* historyItem, bool)
{
    if (FList)
        LoadListFillData(*FList, historyItem);
}

void TKXListHistory::OnNotified(uint32_t reason)
{
    if (!TreePagesChanged(reason))
        return;
    if (FList)
        FList->SetListFillFromTree(nullptr);
    Clear();
}

// A recognised key or button is consumed even when there is no step to take. Alt must be the only
// modifier held.
bool TKXListHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (!FList || (watched != FList && watched != FList->viewport()))
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            button == Qt::BackButton ? GoPrev() : GoNext();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched == FList) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() == Qt::AltModifier;
        if (key->key() == Qt::Key_Back || (alt && key->key() == Qt::Key_Left)) {
            GoPrev();
            return true;
        }
        if (key->key() == Qt::Key_Forward || (alt && key->key() == Qt::Key_Right)) {
            GoNext();
            return true;
        }
    }
    return false;
}

void SaveListFillData(TKXList& list, TListFillHistoryData* data, bool useFocusedPath)
{
    if (!data)
        return;
    data->ListData = std::make_unique<TPlayListHistoryData>();
    data->SampleMode = false;
    list.SaveCurStateTo(*data->ListData, false, true);
    data->UndoList = std::make_unique<TPlayListHistory>();
    data->UndoList->Assign(&list.PlayListUndo());
    // These defaults stay when there is no saver or no source tree, and LoadListFillData reads the
    // -1 as no tree.
    data->TreePath.clear();
    data->TreeKXIndex = -1;
    if (TKXListHistory::TreePathSaver() && list.ListFillFromTree())
        TKXListHistory::TreePathSaver()(list, *data, useFocusedPath);
    // Cleared first, so that a list without a database does not keep the ids of an earlier save.
    data->Selected.reset();
    if (list.DataBase()) {
        TDBFieldIDList selected = list.SelectedItems();
        IDListPack(selected);
        data->Selected = std::make_unique<TDBIDList>(list.DataBase(), idumDelete, selected);
    }
}

void LoadListFillData(TKXList& list, TListFillHistoryData* data)
{
    if (!data || !data->ListData)
        return; // an element never filled in holds no state
    TPlayListHistoryData& state = *data->ListData;
    list.SetShownPlayList(state.IsLink ? state.PlayList : nullptr);
    list.PlayListUndo().Assign(data->UndoList.get());
    // Set after Assign, so the limit is UndoSteps whatever the stored queue carried.
    list.PlayListUndo().MaxCount = TKXList::UndoSteps;
    list.RestoreStateFrom(state, false);
    if (data->TreeKXIndex < 0)
        list.SetListFillFromTree(nullptr);
    else if (TKXListHistory::TreePathRestorer())
        list.SetListFillFromTree(TKXListHistory::TreePathRestorer()(list, *data));
}
