#pragma once
// TKXDBFileOperator: runs one copy, move or rename of catalogue items through the file worker
// and keeps the catalogue in step. A moved or renamed file keeps its item under the new path:
// the paths are changed in catalogue batches, at most every 250 ms during the run (at once
// for the file that is playing, which is paused around its move) and for the rest at the end,
// so the catalogue records where each file really is also after a failure or a cancel. A copy
// can be added to the catalogue with the data of its source item: the copies are collected in
// a child catalogue and merged once when the run ends.
//
// A file on a removable disc is read from whichever drive holds the disc now; while no drive
// does, the catalogue's insert-disc question (query 2) is asked until the disc is there, the
// file is skipped or the run is aborted.
//
// An item deleted from the catalogue during the run is still transferred, but no catalogue
// change follows for it. Exceptions in the handlers are swallowed so that the run always
// reaches its finish.
//
// Thread rules: main thread. ProcessFiles returns at once; the handlers run on the main thread
// while the worker waits. The operator frees itself when its run has finished.

#include "catalogue/KXDataBase.h"
#include "filework/KXFileOperationRun.h"
#include "items/KXIDLists.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDBIDList;

struct TFileOperatorFileListData
{
    QString DiskName;   // the catalogue's name of the item's disc; empty on fixed drives
    uint32_t DiskSN = 0; // 0 for files not on a removable disc
    int32_t MainIdx = -1; // the item's position in the caller's ID list
};
using PFileOperatorFileListData = TFileOperatorFileListData*;

// Stored paths, each with its record; the records live as long as the list.
class TFileOperatorFileList
{
public:
    void Add(const QString& fileName, const QString& diskName, uint32_t diskSN, int32_t mainIdx);
    void Clear();
    int32_t Count() const { return int32_t(FEntries.size()); }
    PFileOperatorFileListData GetData(int32_t index) const;
    const TFOFileList& Entries() const { return FEntries; }

private:
    TFOFileList FEntries;
    std::vector<std::unique_ptr<TFileOperatorFileListData>> FData;
};

// Per run: the question parameter, the items (a deleted item's place becomes nil, so index i
// always answers for the i-th file) and the child catalogue that collects the copies.
class TFOThreadData
{
public:
    TFOThreadData(TKXDataBase& dataBase, const TDBFieldIDList& ids);
    ~TFOThreadData();

    TKXMultiQueryParam& MultiQueryParam() { return FMultiQueryParam; }
    TKXDataBase& DataBase() const { return FDataBase; }
    TDBIDList& FileList() const { return *FFileList; }
    TKXDataBaseUpdates& DataBaseUpdates() const { return *FDataBaseUpdates; }
    int32_t FFirstToRename = 0; // the first moved file whose catalogue path is not yet updated

private:
    TKXMultiQueryParam FMultiQueryParam;
    TKXDataBase& FDataBase;
    std::unique_ptr<TDBIDList> FFileList;
    std::unique_ptr<TKXDataBaseUpdates> FDataBaseUpdates;
};

// What the document lends a run: the player's pause around a move of the playing file, the
// questions of the run and the object whose thread runs them (the progress window).
struct TFileOperatorServices
{
    std::function<TDBFieldID()> NowPlayningID;
    std::function<void(TDBFieldID)> DoHardPause;
    std::function<void()> DoHardUnPause;
    IKXFileOpQuestions* Questions = nullptr;
    QObject* Owner = nullptr;
    std::function<void()> OnFinished; // after the catalogue has taken the run's results
    // For a progress window: the worker once it runs, and its every report (bars, path lines).
    std::function<void(TFileOperationThread*)> OnStarted;
    TFileOperationThread::TOnFOProgress OnProgress;
};

class TKXDBFileOperator
{
public:
    // destPaths holds one destination per ID, in the same order.
    static void ProcessFiles(const TDBFieldIDList& idList, TKXDataBase& dataBase, const QStringList& destPaths,
                             TMainFileOperationType operation, bool addCopyToDB,
                             const TFileOperatorServices& services);

    // Operators whose run has not finished yet.
    static int32_t RunningCount();

    // The longest time between two catalogue updates of a move run.
    static constexpr int64_t UpdateIntervalMs = 250;

private:
    TKXDBFileOperator(TKXDataBase& dataBase, const TDBFieldIDList& idList, TMainFileOperationType operation,
                      bool addCopyToDB, const TFileOperatorServices& services);

    void BuildFileList(const TDBFieldIDList& idList);
    void Start(const QStringList& destPaths);
    void FileBegins(TFileOperationThread* worker);
    void FileDone(TFileOperationThread* worker);
    void Finish(TFileOperationThread* worker);
    void ApplyMovedPaths(TFileOperationThread* worker);
    void WaitForDisc(TFileOperationThread* worker, int32_t index, const TFileOperatorFileListData& data);
    TDBFieldID ItemOf(const TFileOperatorFileListData& data) const;

    TKXDataBase& FDataBase;
    TMainFileOperationType FOperation;
    TFileOperatorServices FServices;
    std::unique_ptr<TFOThreadData> FThreadData;
    TFileOperatorFileList FFileList;
    QElapsedTimer FOperationStartTime; // since the last catalogue update
    bool NeedUpdateNames = false;
    bool NeedUnPause = false;
    bool FAddCopyToDB = false;
};
