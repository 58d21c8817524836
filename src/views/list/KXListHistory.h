#pragma once
// TKXListHistory: back and forward through the fillings of one catalogue list, as in a web
// browser. Before each filling it saves the list's whole state (rows, sort, selection, focus,
// undo queue) and where the content came from; back and forward restore a saved state without
// filling the list again. The current element of the queue is the filling on show: after each
// recorded filling it is a new empty record, filled in when the history moves away from it.
//
// Back and forward are also the Back/Forward keys, Alt+Left/Alt+Right and the mouse's back and
// forward buttons over the attached list.
//
// The tree of tree pages is another folder's: it tells the history through TreePathSaver and
// TreePathRestorer which page and node fed the list and how to select that node again. Without
// them a state remembers no tree (TreeKXIndex -1).
//
// Thread rules: main thread only.

#include "views/history/KXHistoryRecords.h"
#include "views/list/KXAbstractListFillHistory.h"

#include <functional>

class TKXList;

class TKXListHistory : public TAbstractListFillHistory
{
    Q_OBJECT
public:
    explicit TKXListHistory(QObject* owner = nullptr);
    ~TKXListHistory() override;

    TListFillHistory& FillListHistory() { return FFillListHistory; }

    bool CanGoNext() const override;
    bool CanGoPrev() const override;
    int MaxHistoryCount() const override { return FFillListHistory.MaxCount; }
    void SetMaxHistoryCount(int value) override { FFillListHistory.MaxCount = value; }
    void AttachList(TKXList* list) override;
    void BeforeFill(QObject* fromTree) override;
    void GoNext() override;
    void GoPrev() override;
    void GoToItem(TListFillHistory::TDec item);
    void Clear() override { FFillListHistory.Clear(); }
    void ClearAllFirst() { FFillListHistory.KillAllFirst(); }
    bool Empty() const override { return FFillListHistory.Count() == 0; }
    bool IsInternalChange() const { return FIsInternalChange; }

    virtual void SaveListState(TListFillHistoryData* historyItem, bool noPrev);
    virtual void LoadListState(TListFillHistoryData* historyItem, bool noPrev);

    std::function<void(TKXListHistory* sender)> OnChange;

    // The tree side: fills TreePath and TreeKXIndex of data for the list's source tree; and
    // selects the stored node again (without filling the list), returning the page's tree.
    using TTreePathSaver = std::function<void(TKXList& list, TListFillHistoryData& data, bool useFocusedPath)>;
    using TTreePathRestorer = std::function<QObject*(TKXList& list, const TListFillHistoryData& data)>;
    static TTreePathSaver& TreePathSaver();
    static TTreePathRestorer& TreePathRestorer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Move(const std::function<void()>& step);
    void OnNotified(uint32_t reason);

    TListFillHistory FFillListHistory;
    bool FIsInternalChange = false;
};

// The list's state into a fill record and back; the main window keeps its tabs' states so.
void SaveListFillData(TKXList& list, TListFillHistoryData* data, bool useFocusedPath);
void LoadListFillData(TKXList& list, TListFillHistoryData* data);
