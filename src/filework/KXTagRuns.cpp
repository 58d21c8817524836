/*
 * Reads or writes the tags of buffered item copies on a worker thread and carries the outcome back
 * to the catalogue afterwards. For each copy, run finds its source item, asks for an absent disc,
 * takes the path and hands it to the virtual ProcessItem, so the writing run shares the loop and
 * replaces just the file step. CurPos indexes the copy, its source link and its FDone flag alike.
 * SetUpdateList must come first: without a buffer, run and UpdateParent return at once.
 */
#include "filework/KXTagRuns.h"

#include "catalogue/KXDataBaseBuffer.h"
#include "filework/KXFileSupportPlugInList.h"
#include "filework/KXPlayerServices.h"
#include "filework/KXPlugInManager.h"
#include "filework/KXViewServices.h"
#include "platform/DriveTable.h"
#include "util/KXError.h"
#include "util/LogFile.h"

#include <QFileInfo>

#include <optional>

namespace {

// An answer of 0 marks the item done and 4 puts its source in FFailed; an item with another answer
// is neither, so it keeps its catalogue values without being listed.
constexpr int32_t kTagFailed = 4;

bool IsUncheckedPath(const QString& path)
{
    // D:\a.mp3 goes on to the existence check, while an empty path, one that opens with a bracket
    // or one such as \\srv\a.mp3 is not reported missing.
    return path.isEmpty() || path.startsWith(QLatin1Char('[')) || path.startsWith(QLatin1Char('\\'));
}

// The reads of a run in batches of the buffer: each read's take-back is a batch of its own,
// and inside a larger one its end costs nothing and sends nothing; the buffer's observers hear
// once per many items.
class TRunBatches
{
public:
    static constexpr int ItemsPerBatch = 256;

    explicit TRunBatches(TKXDataBase& db) : FDb(db) { FDb.BeginUpdate(); }
    ~TRunBatches()
    {
        try {
            FDb.EndUpdate();
        } catch (...) {
            LogTrace(QStringLiteral("TDBTagReaderThread.run: исключение в конце пакета изменений пропущено"));
        }
    }
    TRunBatches(const TRunBatches&) = delete;
    TRunBatches& operator=(const TRunBatches&) = delete;

    void ItemDone()
    {
        // With 600 finished items the batch is closed and reopened after items 256 and 512, and
        // the destructor closes it for the last 88.
        if (++FItems % ItemsPerBatch != 0)
            return;
        try {
            FDb.EndUpdate();
        } catch (...) {
            FDb.BeginUpdate(); // the batch stays open for the destructor to close
            throw;
        }
        FDb.BeginUpdate();
    }

private:
    TKXDataBase& FDb;
    int FItems = 0;
};

} // namespace

TDBTagReaderThread::TDBTagReaderThread(QObject* owner) : TDBBaseUpdateThread(owner) {}

TDBTagReaderThread::~TDBTagReaderThread()
{
    // The wait has to happen here and not just in the base: run uses FBuffer and other members of
    // this class, which are gone when the base destructor starts.
    Abort();
    wait();
}

void TDBTagReaderThread::SetUpdateList(const TDBFieldIDList& ids)
{
    FBuffer.reset();
    if (!FDataSet)
        throw EKXError(QStringLiteral("TDBTagReaderThread.SetUpdateList: Родительская база данных не задана."));
    TKXDataBase& db = FDataSet->DataBase();
    auto lock = db.ReadLock();
    FBuffer = std::make_unique<TKXDataBaseBuffer>(db, ids.empty() ? db.AllItem() : ids);
}

TDBFieldIDList TDBTagReaderThread::UpdateList() const
{
    return FBuffer ? FBuffer->ParentLink().List : TDBFieldIDList{};
}

void TDBTagReaderThread::UpdateStatus()
{
    Report(CurFile, FBuffer ? FBuffer->Count() : 0, CurPos);
}

TDBFieldID TDBTagReaderThread::SourceOf(int i)
{
    auto lock = FBuffer->Parent().ReadLock();
    // An item without a source is still processed, but it is left out of FDead and FFailed and
    // flagged on its copy alone.
    return i < FBuffer->ParentLink().Count() ? FBuffer->ParentLink().Items(i) : nullptr;
}

void TDBTagReaderThread::SetLinkFlag(TDBFieldID copy, TDBFieldID source, bool broken)
{
    FBuffer->SetBrokenLinkSilent(copy, broken);
    TKXDataBase& parent = FBuffer->Parent();
    auto lock = parent.ReadLock();
    // The link turns nil under the write lock when the source item is deleted.
    if (source && FBuffer->ParentLink().Items(CurPos) == source)
        parent.SetBrokenLinkSilent(source, broken);
}

void TDBTagReaderThread::AskForDisc(TDBFieldID copy, TKXMultiQueryParam& discQuery)
{
    const uint32_t serial = FBuffer->DiscSN(copy);
    if (serial == 0 || FBuffer->Parent().DriveList().ItemOfSN(serial))
        return;
    // One discQuery serves the whole run, so a SkipAll or abort answer silences the questions for
    // later items too. ActionIsAborted looks at QueryParam instead, which is why the run itself
    // goes on.
    if (discQuery.SkipAll || discQuery.AbortAction)
        return;
    if (FOptions & kxaSkipRemovable) {
        discQuery.SkipCurrent = true;
        return;
    }
    // Asks until the disc is there or the user skips; an abort only ends the questions.
    RunOnOwner([&] {
        QString path;
        FDataSet->DataBase().GetRealFileName(copy, discQuery, path, QueryParam.Data);
    });
}

bool TDBTagReaderThread::MarkIfMissing(TDBFieldID copy, TDBFieldID source, QString& host)
{
    if (IsUncheckedPath(CurFile))
        return false;
    host = TDriveTable::Current().ToHostPath(CurFile);
    if (host.isEmpty() || QFileInfo::exists(host))
        return false;
    if (source)
        FDead.push_back(source);
    SetLinkFlag(copy, source, true);
    return true;
}

bool TDBTagReaderThread::ProcessItem(TFileSupportPlugInList& support, TDBFieldID copy, TDBFieldID source)
{
    QString host;
    if (IsCuePartPath(CurFile) || MarkIfMissing(copy, source, host))
        return false;
    // Whatever was not found missing loses its flag before the read, an unchecked path included,
    // so a tag that cannot be read does not count as a broken link.
    SetLinkFlag(copy, source, false);
    const int32_t r = support.ReadTag(copy, CurFile, FBuffer.get());
    if (r == kTagFailed && source)
        FFailed.push_back(source);
    return r == 0;
}

void TDBTagReaderThread::run()
{
    if (!FBuffer)
        return;
    FMode = FRunMode;
    TFileSupportPlugInList& support = FDataSet->PluginManager().FileSupport();
    RunOnOwner([&] { support.Resume(); });
    TKXMultiQueryParam discQuery;
    CurPos = 0;
    FDone.assign(size_t(FBuffer->Count()), false);
    UpdateStatus();
    std::optional<TRunBatches> batches(std::in_place, *FBuffer);
    for (; CurPos < FBuffer->Count() && !ActionIsAborted(); ++CurPos) {
        try {
            const TDBFieldID copy = FBuffer->Items(CurPos);
            const TDBFieldID source = SourceOf(CurPos);
            TempID = copy;
            AskForDisc(copy, discQuery);
            CurFile = FBuffer->AbsPath(copy);
            UpdateStatus();
            if (ActionIsAborted())
                break; // cancelled at this item's report: the file is not touched
            FDone[size_t(CurPos)] = ProcessItem(support, copy, source);
            UpdateStatus();
            batches->ItemDone();
        } catch (...) {
            LogTrace(QStringLiteral("TDBTagReaderThread.run: исключение при чтении тега элемента пропущено"));
        }
    }
    // Ends the last batch before the lists are made on the owner's thread; the optional exists for
    // this early end.
    batches.reset();
    TKXDataBase& db = FBuffer->Parent();
    RunOnOwner([&] {
        FDeadFiles = std::make_unique<TDBIDList>(&db, idumDelete, LiveItems(db, FDead));
        FFailledProcess = std::make_unique<TDBIDList>(&db, idumDelete, LiveItems(db, FFailed));
    });
}

void TDBTagReaderThread::UpdateParent()
{
    if (!FBuffer)
        return;
    TKXDataBase& parent = FBuffer->Parent();
    parent.BeginUpdate();
    for (int i = 0; i < FBuffer->Count() && i < int(FDone.size()); ++i) {
        const TDBFieldID source = FBuffer->ParentLink().Items(i);
        if (!FDone[size_t(i)] || !source)
            continue;
        // Caught per item, so one failed copy neither stops the others nor skips the EndUpdate
        // that pairs with BeginUpdate.
        try {
            FBuffer->CopyItemToParent(*FBuffer, parent, source, FBuffer->Items(i));
        } catch (...) {
            LogTrace(QStringLiteral("TDBTagReaderThread.UpdateParent: исключение при переносе элемента в каталог пропущено"));
        }
    }
    parent.EndUpdate();
    parent.FieldChanged(fkxNull, nullptr);
}

TDBTagWriteThread::TDBTagWriteThread(QObject* owner) : TDBTagReaderThread(owner)
{
    FRunMode = wmWriteTag;
}

TDBTagWriteThread::~TDBTagWriteThread()
{
    // Waits while this class is still whole: a run going on past this destructor would call the
    // reader's ProcessItem and read files instead of writing them.
    Abort();
    wait();
}

bool TDBTagWriteThread::ProcessItem(TFileSupportPlugInList& support, TDBFieldID copy, TDBFieldID source)
{
    QString host;
    if (IsCuePartPath(CurFile) || MarkIfMissing(copy, source, host))
        return false;
    // MarkIfMissing also answers false for unchecked paths and leaves host empty then, so this
    // test keeps WriteTag from them.
    if (host.isEmpty() || !QFileInfo::exists(host))
        return false; // nothing to write to: a disc path or an absent volume
    SetLinkFlag(copy, source, false);
    TKXPlayerServices* player = FDataSet->Player();
    bool paused = false;
    if (player && source)
        RunOnOwner([&] {
            // Compared with source, because copy lives in the buffer alone. The worker waits while
            // paused is set, so it can read it afterwards without a lock.
            if (player->NowPlayningID() == source) {
                player->DoHardPause(source);
                paused = true;
            }
        });
    const int32_t r = support.WriteTag(copy, CurFile, FBuffer.get());
    if (paused)
        RunOnOwner([&] { player->DoHardUnPause(); });
    if (r == kTagFailed && source)
        FFailed.push_back(source);
    return r == 0;
}

void TDBTagWriteThread::UpdateParent()
{
    if (!FBuffer)
        return;
    TKXDataBase& parent = FBuffer->Parent();
    parent.BeginUpdate();
    // After an abort CurPos is the item that was not processed, so the loop ends before it; after
    // a full run it equals Count.
    for (int i = 0; i < CurPos && i < FBuffer->Count() && i < int(FDone.size()); ++i) {
        const TDBFieldID source = FBuffer->ParentLink().Items(i);
        if (FDone[size_t(i)] && source)
            parent.SetState(source, FBuffer->State(FBuffer->Items(i)));
    }
    parent.EndUpdate();
}
