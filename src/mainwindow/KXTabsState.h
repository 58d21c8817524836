#pragma once
// The page tabs as the catalogue file keeps them (part 5 of the main window's block),
// little-endian:
//
//   "KXTabSetData_v2" (15 bytes, no length), int32 version (2), int32 tab count, int32 active
//   tab, then per tab:
//     int32 play-list index among the catalogue's play lists, -1 for none; only for -1 the
//       play list itself (the play-list record, with no file name)
//     sized buffer of int32 selected entries; int32 focused; int32 top; byte sorted;
//     int32 sort direction; byte sort field; int32 sort column; byte hidden sort;
//     stream strings action and title; int32 image; int32 old image; byte kind;
//     byte keep play list; byte old kind; stream string old title; byte linked;
//     int32 focused column; int32 count + one byte per column selected;
//     int32 byte count + {int32 field, int32 width} per column; stream string tree path;
//     int32 tree page; byte flags (bit 0 sample mode, bits 0 and 1 locked);
//     from version 2: byte view type, byte group field
//
// A tab whose list shows the player's own play list is written with the identity it had
// before (its old title, image and kind), so that it shows that again after a reload.
//
// Reading never goes beyond the bytes and bounds every count by them.
//
// Thread rules: main thread only.

#include "catalogue/KXPlayLists.h"
#include "views/history/KXHistoryRecords.h"
#include "views/list/KXListColumnSet.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;
class TKXDataBase;
class TKXList;

struct ETabStateDamaged : std::runtime_error
{
    ETabStateDamaged() : std::runtime_error("damaged tab state") {}
};

// One page tab: its list's state, its columns and whether it is locked.
struct TKXTabRecord
{
    TListFillHistoryData Fill; // Fill.ListData always set
    TKXListColumns Columns;
    bool Locked = false;
    std::optional<uint8_t> ViewType;   // from version 2 on
    std::optional<uint8_t> GroupField; // from version 2 on
};

struct TKXTabState
{
    static constexpr int32_t Version = 2;
    static const QByteArray Signature;

    bool Present = false; // the stream held a tab state (whole or not)
    int32_t ActiveTab = -1;
    std::vector<std::unique_ptr<TKXTabRecord>> Tabs;

    void Write(QIODevice& stream, const TKXDataBase* dataBase) const;
    // False, with the position back where it was, when the stream does not start with the
    // signature (the tabs stay as they are). A damaged record throws ETabStateDamaged; the
    // whole records before it stay in Tabs. takePlayerList copies a play list that was the
    // player's own into the player and returns the player's list (nil: the copy stays the
    // tab's own).
    using TTakePlayerList = std::function<TCustomDBPlayList*(const TCustomDBPlayList& stored)>;
    bool Read(QIODevice& stream, TKXDataBase* dataBase, const TTakePlayerList& takePlayerList = nullptr);
};

// The record of a tab's list, as SaveTabsState writes it.
std::unique_ptr<TKXTabRecord> TabRecordOf(TKXList& list, bool locked);
// The record back into a list (after the list got its tab); frees nothing of the record.
void ApplyTabRecord(TKXList& list, TKXTabRecord& record);
