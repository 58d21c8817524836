#pragma once
// The records of the two histories of the views: TPlayListHistoryData, one saved state of a
// catalogue list (its undo steps), and TListFillHistoryData, one filling of a list (back and
// forward). What each field means belongs to the list that saves it. Copies are deep: a copy
// owns its own play list (unless the state only links one), ID lists and undo entries, over
// the same catalogue. Main thread only.

#include "catalogue/KXDBIDLists.h"
#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXPlayLists.h"
#include "items/KXFields.h"
#include "util/KXBaseList.h"
#include "views/history/KXHistory.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct TPlayListHistoryData
{
    TPlayListHistoryData() = default;
    // A deep copy: the play list stays the same reference when it is a link (or none); else it
    // is a new list over the same catalogue with the same records and owner, whose deleted
    // records become nil instead of going.
    TPlayListHistoryData(const TPlayListHistoryData& source);
    TPlayListHistoryData& operator=(const TPlayListHistoryData&) = delete;
    ~TPlayListHistoryData();

    TCustomDBPlayList* PlayList = nullptr; // owned unless IsLink
    TBaseList SelectedIdxs;
    int32_t Focused = 0;
    int32_t Top = 0;
    bool Sorted = false;
    int32_t SortDirection = 0;
    TFields SortField = TFields(0);
    int32_t SortColumn = 0;
    bool HidedSort = false;
    QString Action; // the text of the undo step
    QString Title;
    int32_t ImageIndex = 0;
    int32_t OldImageindex = 0;
    uint8_t ItemType = 0;
    bool TemporalyKeepPlayList = false;
    uint8_t OldItemType = 0;
    QString OldTitle;
    bool IsLink = false; // PlayList is a reference, not a copy
    int32_t _FocusedColumn = 0;
    std::vector<bool> SelectedColumns;
    std::unique_ptr<TKXDBUndoList> DBDataUndo;
};

using TPlayListHistory = THistory<TPlayListHistoryData>;

struct TListFillHistoryData
{
    TListFillHistoryData() = default;
    // A deep copy: the list state, a new ID list of the selection over the same catalogue
    // with the same deletion mode, and a copy of the undo queue.
    TListFillHistoryData(const TListFillHistoryData& source);
    TListFillHistoryData& operator=(const TListFillHistoryData&) = delete;
    ~TListFillHistoryData();

    std::unique_ptr<TPlayListHistoryData> ListData;
    QString TreePath;
    int32_t TreeKXIndex = 0;
    std::unique_ptr<TDBIDList> Selected;
    bool SampleMode = false;
    std::unique_ptr<TPlayListHistory> UndoList;
};

// A copy of nothing is an empty filling record, so back and forward always find one.
template <>
struct THistoryDataOps<TListFillHistoryData>
{
    static std::unique_ptr<TListFillHistoryData> New() { return std::make_unique<TListFillHistoryData>(); }
    static std::unique_ptr<TListFillHistoryData> Copy(const TListFillHistoryData* source)
    {
        return source ? std::make_unique<TListFillHistoryData>(*source) : std::make_unique<TListFillHistoryData>();
    }
};

using TListFillHistory = THistory<TListFillHistoryData>;
