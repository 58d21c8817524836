#pragma once
// TDBTagReaderThread and TDBTagWriteThread: read the tags of chosen catalogue items again, or
// write their (edited) fields into their files, through the file-support plug-ins. The worker
// changes only a buffer of copies of the items (TKXDataBaseBuffer); UpdateParent, called on the
// main thread when the run has ended (aborted or not), brings the results back in one batch.
//
// Only items whose file was read (or written) successfully are written back: an item that
// failed, was skipped or was not reached keeps its catalogue values, including edits made while
// the run was going. Items of a disc that is not mounted are asked for through the catalogue's
// data-query handler (insert-disc question) unless kxaSkipRemovable. A missing file of a mounted
// volume lists its item in DeadFiles and sets its broken-link flag; a plug-in answer of 4 lists
// the item in FailledProcess.
//
// Thread rules: as TDBBaseUpdateThread. SetUpdateList and UpdateParent on the owner's thread,
// before Resume and after the end; the worker touches the catalogue only through its read lock
// and the silent broken-link setter.

#include "filework/KXUpdateRun.h"

#include <memory>
#include <vector>

class TFileSupportPlugInList;
class TKXDataBaseBuffer;

class TDBTagReaderThread : public TDBBaseUpdateThread
{
public:
    explicit TDBTagReaderThread(QObject* owner = nullptr);
    ~TDBTagReaderThread() override;

    // Buffers copies of the given items of the document's catalogue (every item when empty).
    // Throws EKXError when no document is set.
    void SetUpdateList(const TDBFieldIDList& ids);
    // The source items of the buffer (nil for those deleted since).
    TDBFieldIDList UpdateList() const;
    // Source items whose read or write answered 4; nil until the run ends.
    TDBIDList* FailledProcess() const { return FFailledProcess.get(); }
    TKXDataBaseBuffer* Buffer() const { return FBuffer.get(); }

    // Main thread only, after the run: writes the done items back to their source items.
    virtual void UpdateParent();

protected:
    void run() override;
    void UpdateStatus() override;
    // The file step for one buffered item whose source is source (nil once deleted); CurFile
    // is its path. Returns whether the copy now holds the file's values.
    virtual bool ProcessItem(TFileSupportPlugInList& support, TDBFieldID copy, TDBFieldID source);
    // For a checked path (CurFile) of a mounted volume whose file is missing: lists the source
    // as dead, flags both and answers true. host: the file's host path, empty when unknown.
    bool MarkIfMissing(TDBFieldID copy, TDBFieldID source, QString& host);
    // Asks the user for the disc of a copy when it is not mounted.
    void AskForDisc(TDBFieldID copy, TKXMultiQueryParam& discQuery);
    // The source item of buffered item i while it exists, read under the catalogue's lock.
    TDBFieldID SourceOf(int i);
    // Sets the broken-link flag of the copy in work (CurPos) and of its source item.
    void SetLinkFlag(TDBFieldID copy, TDBFieldID source, bool broken);

    int CurPos = 0;
    TDBUpdateThreadWorkMode FRunMode = wmReadTag;
    std::unique_ptr<TKXDataBaseBuffer> FBuffer;
    std::unique_ptr<TDBIDList> FFailledProcess;
    std::vector<bool> FDone; // per buffered item: processed with success
    TDBFieldIDList FDead;
    TDBFieldIDList FFailed;
};

class TDBTagWriteThread : public TDBTagReaderThread
{
public:
    explicit TDBTagWriteThread(QObject* owner = nullptr);
    ~TDBTagWriteThread() override;

    // Main thread only: the written items' State (tag bits cleared by the write) goes back.
    void UpdateParent() override;

protected:
    bool ProcessItem(TFileSupportPlugInList& support, TDBFieldID copy, TDBFieldID source) override;
};
