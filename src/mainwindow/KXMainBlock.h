#pragma once
// The main window's block at the end of the catalogue file, little-endian:
//
//   1  tree selection states: int32 count, per entry an int32 page index and a tree state
//      (level block: int32 count N, N entries of a stream string, a Selected byte, a Focused
//      byte and a marker byte, 2 = a child level block follows)
//   2  int32 active tree page, -1 for none
//   3  named block "AddTreeStateStorage" (the add dialog's folder tree)
//   4  named block "CMTreeStateStorage" (the copy/move dialog's folder tree)
//   5  tab state: "KXTabSetData_v2", int32 version 2, int32 tab count, int32 active tab, records
//   6  double LastDBUpdate (days since 1899-12-30)
//   7  int32 active page of the structure tree
//
// Until the trees and the lists are built here, the parts 1, 3 and 4 are kept as the bytes that
// were read and written back unchanged; the tabs are written without their records (a file
// whose tab records cannot be read yet keeps the tabs as they are and takes the current time
// as LastDBUpdate). A damaged block never reads beyond its bytes, and the counts and depths
// are bounded.
//
// Thread rules: main thread (the document's owner events).

#include <QByteArray>

class QIODevice;

struct TKXMainBlock
{
    static constexpr int MaxTreeDepth = 64;
    static constexpr int MaxCount = 1 << 20;

    QByteArray SelectionStates = QByteArray(4, '\0'); // an empty list
    int32_t ActiveTreePage = -1;
    QByteArray AddTreeState;
    QByteArray CMTreeState;
    int32_t TabCount = 0;   // as read; only the count of tabs restored is written
    int32_t ActiveTab = -1;
    double LastDBUpdate = 0;
    int32_t StructTreePage = 0;

    void Write(QIODevice& stream) const;
    // False when the block ended early or was damaged; what was read stays.
    bool Read(QIODevice& stream);
};

// The current time as days since 1899-12-30.
double NowAsDateTime();
