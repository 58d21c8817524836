#pragma once
// TKXExportArrayHelper: a selection of catalogue items lent to a plug-in (the answer to
// hcGetSelection, or the picture editor's input). It fills one record per item with a saved
// copy beside it and waits for the plug-in to call FinalFlag->Release. Then, on the main
// thread, it takes the first CancelCount records back into the catalogue (only the fields the
// plug-in changed; items deleted meanwhile are skipped), frees every record and string and
// deletes itself.
//
// A selection that no plug-in takes is ended with Finish by whoever made it; one that a
// plug-in never gives back is freed, without a write-back, by FreeAbandoned when the
// catalogue's plug-in manager ends.
//
// Thread rules: Create, Finish and FreeAbandoned on the main thread. Release may come from any
// thread (it is meant to come from the main thread); the write-back always runs on the main
// thread, after the plug-in's call has returned. A second Release does nothing.

#include "catalogue/KXDBIDLists.h"
#include "filework/KXExportDataTools.h"
#include "pluginapi/KXExportHeader.h"

#include <atomic>
#include <vector>

class TKXDataBase;

class TKXExportArrayHelper
{
public:
    // focus: the index of the focused item in itemList (0 when none).
    static TKXExportArrayHelper* Create(TKXDataBase& parent, const TDBFieldIDList& itemList, int focus);
    PKXExportArray ExportArray() { return &FExportArray; }

    // Takes back what CancelCount says and frees the helper; the selection must no longer be
    // with a plug-in.
    void Finish();
    // Frees every selection of parent that is still out, taking nothing back.
    static void FreeAbandoned(TKXDataBase* parent);
    // The selections that exist (lent or waiting for their write-back).
    static int LiveCount();

private:
    struct TFlag
    {
        TKXFinalFlag Base; // first: the plug-in passes the address of Base
        TKXExportArrayHelper* Owner;
    };

    TKXExportArrayHelper(TKXDataBase& parent, const TDBFieldIDList& itemList, int focus);
    ~TKXExportArrayHelper();
    static void ReleaseFlag(TKXFinalFlag* flag);
    void WriteBack();

    TKXDataBase& FParent;
    TKXExportDataTools ExportHelper;
    TDBIDList FItems; // deleted items become nil
    TFlag FFinalFlag;
    TKXExportArray FExportArray;
    std::vector<PKXExportData> FRecords; // what the plug-in got
    std::vector<PKXExportData> FBufArray; // the saved copies
};
