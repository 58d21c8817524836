/*
 * Carries out a file operation on catalogue items and writes the outcome back. ProcessFiles puts
 * an operator in the running list, makes one file entry per ID and starts the worker, whose
 * reports then drive the work through FileBegins, FileDone and Finish. Each entry carries a record
 * whose MainIdx leads back to the item. Moves reach the catalogue through ApplyMovedPaths; copies
 * gather in the run's child catalogue until Finish, which removes the operator as its last act.
 */
#include "filework/KXFileOperator.h"

#include "catalogue/KXDBIDLists.h"
#include "util/BroxPathUtils.h"
#include "util/KXUpdateScope.h"
#include "util/LogFile.h"

#include <list>

namespace {

// Owns the operators from ProcessFiles until Finish. It has no lock, so it belongs to the main
// thread. Holding pointers keeps each operator at its address, on which the handlers' captured
// this relies.
std::list<std::unique_ptr<TKXDBFileOperator>>& RunningOperators()
{
    static std::list<std::unique_ptr<TKXDBFileOperator>> operators;
    return operators;
}

bool Moves(TMainFileOperationType operation)
{
    return operation == mfoMove || operation == mfoRename;
}

} // namespace

// --- the file list ---

void TFileOperatorFileList::Add(const QString& fileName, const QString& diskName, uint32_t diskSN, int32_t mainIdx)
{
    // The record comes first because the entry keeps a bare pointer to it. It has its own
    // allocation, so that pointer stays good when FData grows.
    FData.push_back(std::make_unique<TFileOperatorFileListData>(TFileOperatorFileListData{diskName, diskSN, mainIdx}));
    FEntries.append(TFOFileEntry{fileName, FData.back().get()});
}

void TFileOperatorFileList::Clear()
{
    FEntries.clear();
    FData.clear();
}

PFileOperatorFileListData TFileOperatorFileList::GetData(int32_t index) const
{
    return index >= 0 && index < Count() ? FData[size_t(index)].get() : nullptr;
}

// --- the run data ---

TFOThreadData::TFOThreadData(TKXDataBase& dataBase, const TDBFieldIDList& ids)
    : FDataBase(dataBase), FFileList(std::make_unique<TDBIDList>(&dataBase, idumSetToNull, ids)),
      FDataBaseUpdates(std::make_unique<TKXDataBaseUpdates>(dataBase))
{
}

TFOThreadData::~TFOThreadData() = default;

// --- the operator ---

TKXDBFileOperator::TKXDBFileOperator(TKXDataBase& dataBase, const TDBFieldIDList& idList,
                                     TMainFileOperationType operation, bool addCopyToDB,
                                     const TFileOperatorServices& services)
    : FDataBase(dataBase), FOperation(operation), FServices(services),
      FThreadData(std::make_unique<TFOThreadData>(dataBase, idList)), FAddCopyToDB(addCopyToDB)
{
}

void TKXDBFileOperator::ProcessFiles(const TDBFieldIDList& idList, TKXDataBase& dataBase, const QStringList& destPaths,
                                     TMainFileOperationType operation, bool addCopyToDB,
                                     const TFileOperatorServices& services)
{
    auto& running = RunningOperators();
    // The operator enters the list before it starts, since Finish looks it up there to destroy it.
    // The timer must run before the first FileDone reads the elapsed time.
    running.push_back(std::unique_ptr<TKXDBFileOperator>(
        new TKXDBFileOperator(dataBase, idList, operation, addCopyToDB, services)));
    TKXDBFileOperator& op = *running.back();
    op.FOperationStartTime.start();
    op.BuildFileList(idList);
    op.Start(destPaths);
}

int32_t TKXDBFileOperator::RunningCount()
{
    return int32_t(RunningOperators().size());
}

void TKXDBFileOperator::BuildFileList(const TDBFieldIDList& idList)
{
    for (size_t i = 0; i < idList.size(); ++i) {
        const TDBFieldID id = idList[i];
        const uint32_t serial = FDataBase.DiscSN(id);
        // No ID may be left out here: destPaths, the worker's file index and MainIdx all count in
        // step with idList.
        FFileList.Add(FDataBase.FilePath(id), serial ? FDataBase.DiskName(serial) : QString(), serial, int32_t(i));
    }
}

void TKXDBFileOperator::Start(const QStringList& destPaths)
{
    FThreadData->MultiQueryParam().Data = FServices.Owner;
    TFileOperationRunEvents events;
    events.OnGetExistFileName = [this](TFileOperationThread* worker) { FileBegins(worker); };
    events.OnFileProcessed = [this](TFileOperationThread* worker) { FileDone(worker); };
    events.OnFinish = [this](TFileOperationThread* worker) { Finish(worker); };
    events.OnProgress = FServices.OnProgress;
    TFileOperationThread* worker = StartFileOperationRun(FOperation, FFileList.Entries(), destPaths,
                                                         FThreadData.get(), events, FServices.Questions,
                                                         FServices.Owner);
    if (FServices.OnStarted)
        FServices.OnStarted(worker);
}

// Null means that the item is gone or the position is out of range, so callers test the result
// before they use it.
TDBFieldID TKXDBFileOperator::ItemOf(const TFileOperatorFileListData& data) const
{
    const TDBIDList& items = FThreadData->FileList();
    return data.MainIdx >= 0 && data.MainIdx < items.Count() ? items.Items(data.MainIdx) : nullptr;
}

void TKXDBFileOperator::FileBegins(TFileOperationThread* worker)
{
    try {
        const int32_t index = worker->CurrentFileNumber();
        const PFileOperatorFileListData data = FFileList.GetData(index);
        if (!data)
            return;
        const TDBFieldID item = ItemOf(*data);
        const bool playing = item && FServices.NowPlayningID && FServices.NowPlayningID() == item;
        // The pause has to happen here, while the worker still waits and has not touched the file.
        // NeedUnPause then lasts until ApplyMovedPaths lets the player go; NeedUpdateNames makes
        // FileDone update the path without waiting for the interval.
        if (playing && Moves(worker->Operation())) {
            // The player lets go of the file; its path is updated right after the move.
            if (FServices.DoHardPause)
                FServices.DoHardPause(item);
            NeedUnPause = true;
            NeedUpdateNames = true;
        } else {
            NeedUpdateNames = false;
        }
        FThreadData->MultiQueryParam().Data = FServices.Owner;
        if (data->DiskSN != 0)
            WaitForDisc(worker, index, *data);
    } catch (...) {
        LogTrace(QStringLiteral("TKXDBFileOperator.FileBegins: исключение при подготовке файла пропущено"));
    }
}

void TKXDBFileOperator::WaitForDisc(TFileOperationThread* worker, int32_t index, const TFileOperatorFileListData& data)
{
    TKXMultiQueryParam& query = FThreadData->MultiQueryParam();
    // SkipCurrent holds for one file only. SkipAll and AbortAction stay set in the run's
    // parameter, so after a skip-all answer no later file raises the question.
    query.SkipCurrent = false;
    const QString path = worker->FileName(index);
    auto drive = FDataBase.DriveList().ItemOfSN(data.DiskSN);
    while (!drive && !query.SkipAll && !query.SkipCurrent && !worker->Abort && !query.AbortAction) {
        if (!FDataBase.OnDataQuery) {
            query.SkipCurrent = true; // nobody to ask: the disc stays missing
            break;
        }
        TDiskQueryData question{path, data.DiskSN, FServices.Owner};
        FDataBase.OnDataQuery(&FDataBase, kxqInsertDisc, query, &question);
        drive = FDataBase.DriveList().ItemOfSN(data.DiskSN);
    }
    if (query.AbortAction)
        worker->Abort = true;
    worker->SkipCurrentFile = query.SkipCurrent || query.SkipAll;
    // The stored path may carry a drive letter from an earlier insertion: with D:\Music\a.mp3
    // stored and the disc now in E, the worker reads from E.
    if (!worker->SkipCurrentFile && drive)
        worker->SetFileName(index, ReplacePathRoot(path, QString(drive->DriveChar)));
}

void TKXDBFileOperator::FileDone(TFileOperationThread* worker)
{
    try {
        const int32_t index = worker->CurrentFileNumber();
        if (worker->Operation() == mfoCopy) {
            if (worker->LasOpError() || !FAddCopyToDB)
                return;
            TKXDataBaseUpdates& updates = FThreadData->DataBaseUpdates();
            const TDBFieldID copy = updates.AddFile(worker->DestFileName(), FThreadData->MultiQueryParam());
            const TDBIDList& items = FThreadData->FileList();
            if (!copy || items.Count() == 0)
                return;
            const TDBFieldID source = index < items.Count() ? items.Items(index) : nullptr;
            // Without its source item the copy has no data to take over, so its new entry is
            // withdrawn; the copied file stays on disk.
            if (source)
                FDataBase.CopyBasicData(source, copy, &updates);
            else
                updates.Del(copy); // its item went during the run
            return;
        }
        // The last file is left to Finish, which applies the remainder anyway: with 4 files,
        // indexes 0 to 2 may update here and index 3 does not.
        if (index < worker->TotalFilesCount() - 1 &&
            (FOperationStartTime.elapsed() > UpdateIntervalMs || NeedUpdateNames))
            ApplyMovedPaths(worker);
        NeedUpdateNames = false;
    } catch (...) {
        LogTrace(QStringLiteral("TKXDBFileOperator.FileDone: исключение при учёте обработанного файла пропущено"));
    }
}

void TKXDBFileOperator::ApplyMovedPaths(TFileOperationThread* worker)
{
    {
        TKXUpdateScope batch(FDataBase);
        FOperationStartTime.restart();
        const TFOFileList moved = worker->MovedFiles();
        // FFirstToRename marks how much of the growing list has been taken over. If 3 paths were
        // handled and the list now has 5, entries 3 and 4 follow and the mark becomes 5. A path
        // that failed is passed too and not tried again.
        for (qsizetype k = FThreadData->FFirstToRename; k < moved.size(); ++k) {
            const auto* data = static_cast<const TFileOperatorFileListData*>(moved.at(k).Object);
            const TDBFieldID item = data ? ItemOf(*data) : nullptr;
            if (!item)
                continue;
            try {
                FDataBase.ChangeFilePath(item, moved.at(k).Name, FThreadData->MultiQueryParam());
            } catch (...) {
                // One path that cannot be taken does not stop the others.
                LogTrace(QStringLiteral("TKXDBFileOperator.ApplyMovedPaths: путь перемещённого файла не обновлён"));
            }
        }
        FThreadData->FFirstToRename = int32_t(moved.size());
    }
    // The batch has closed by now, so the player resumes after the path change, not in the middle
    // of it.
    if (NeedUnPause) {
        NeedUnPause = false;
        if (FServices.DoHardUnPause)
            FServices.DoHardUnPause();
    }
}

void TKXDBFileOperator::Finish(TFileOperationThread* worker)
{
    try {
        if (FOperation == mfoCopy)
            FDataBase.Append(FThreadData->DataBaseUpdates());
        else
            ApplyMovedPaths(worker);
    } catch (...) {
        LogTrace(QStringLiteral("TKXDBFileOperator.Finish: исключение при переносе результатов в каталог пропущено"));
    }
    // A separate try, so that a failure in the catalogue step above still lets the player go and
    // reports the end.
    try {
        if (FServices.DoHardUnPause)
            FServices.DoHardUnPause();
        if (FServices.OnFinished)
            FServices.OnFinished();
    } catch (...) {
        LogTrace(QStringLiteral("TKXDBFileOperator.Finish: исключение при снятии паузы проигрывателя пропущено"));
    }
    // Last: the run is over and the operator goes with its data.
    auto& running = RunningOperators();
    // This destroys the operator together with FThreadData and FFileList, so no member may be used
    // after it. The lambda needs only the pointer value it captured.
    running.remove_if([this](const std::unique_ptr<TKXDBFileOperator>& op) { return op.get() == this; });
}
