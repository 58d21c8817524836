#pragma once
// The main window's block at the end of the catalogue file, little-endian:
//
//   1  tree selection states (TreeSelectionStatesList.h)
//   2  int32 active tree page, -1 for none
//   3  named block "AddTreeStateStorage" (the add dialog's folder tree)
//   4  named block "CMTreeStateStorage" (the copy/move dialog's folder tree)
//   5  tab state: "KXTabSetData_v2", int32 version 2, int32 tab count, int32 active tab, records
//   6  double LastDBUpdate (days since 1899-12-30)
//   7  int32 active page of the structure tree
//
// The parts 3 and 4 belong to the add and copy/move dialogs and are kept as the bytes that were
// read, written back unchanged; part 1 is checked here and made and applied by the window's
// trees (TTreeSelectionStatesList). The
// tabs are in KXTabsState.h. A damaged block never reads beyond its bytes, and the counts and
// depths are bounded; what was read before the damage stays, and the current time stands in
// for LastDBUpdate.
//
// Thread rules: main thread (the document's owner events).

#include "mainwindow/KXTabsState.h"

#include <QByteArray>

class QIODevice;
class TKXDataBase;

struct TKXMainBlock
{
    static constexpr int MaxCount = 1 << 20;

    QByteArray SelectionStates = QByteArray(4, '\0'); // an empty list
    int32_t ActiveTreePage = -1;
    QByteArray AddTreeState;
    QByteArray CMTreeState;
    TKXTabState Tabs;
    double LastDBUpdate = 0;
    int32_t StructTreePage = 0;

    // dataBase: the catalogue whose play lists the tabs name (nil: no tab shows a play list).
    void Write(QIODevice& stream, const TKXDataBase* dataBase = nullptr) const;
    // False when the block ended early or was damaged; what was read stays. Without a catalogue
    // tab records cannot be read.
    bool Read(QIODevice& stream, TKXDataBase* dataBase = nullptr,
              const TKXTabState::TTakePlayerList& takePlayerList = nullptr);
};

// The current time as days since 1899-12-30.
double NowAsDateTime();
