#pragma once
// TDBBaseUpdateThread: the base of the worker threads that fill and refresh the catalogue
// (adding files, dead links, tag runs). A run never changes the catalogue's structure itself:
// it works on a private child catalogue or a copy, and its results are applied on the main
// thread when it ends.
//
// Progress reports and the run's questions to the user run on the owner's thread (the main
// thread) through blocking queued calls, during which the worker waits; an exception thrown
// by the progress handler is swallowed. Questions go through the catalogue's data-query
// handler, which the main window installs (tests answer it).
//
// Thread rules: create, set the fields and Start on the owner's thread. Abort may be called
// from any thread at any time; every loop of a run tests it between items. OnTerminate runs on
// the owner's thread after Execute has returned; with FreeOnTerminate (the default) the thread
// object is deleted after it.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXDBIDLists.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class TCustomKXDataSet;

enum TDBUpdateThreadWorkMode : uint8_t {
    wmFindFiles,     // walking folders
    wmAddFiles,      // adding the files named by imported play lists
    wmReadTag,       // reading tags
    wmWriteTag,      // writing tags
    wmM3UImport,     // reading the entries of found play lists
    wmIdle,          // not started
    wmCheckFileLink, // checking that files still exist
    wmM3UListImport, // turning found play lists into catalogue play lists
};

enum TKXAddFilesFlags : uint8_t {
    kxaForcePlayLists = 1,       // take play lists and cue sheets even when their types are excluded
    kxaSkipRemovable = 2,        // skip files on removable and optical drives instead of asking
    kxaForceBackGround = 4,      // the progress dialog is not shown
    kxaShowResultOnMainList = 8, // the added files get a page tab of the main window
};
using TKXAddFilesOptions = uint8_t;

class TDBBaseUpdateThread : public QThread
{
public:
    using TOnUpdateProgress = std::function<void(TDBBaseUpdateThread* sender, TDBUpdateThreadWorkMode workMode,
                                                 const QString& currentItem, int progresMax, int progresCur)>;
    using TOnTerminate = std::function<void(TDBBaseUpdateThread* sender)>;

    // owner: the object whose thread runs progress, questions and OnTerminate (nullptr: the
    // application object).
    explicit TDBBaseUpdateThread(QObject* owner = nullptr);
    ~TDBBaseUpdateThread() override;

    TCustomKXDataSet* DataSet() const { return FDataSet; }
    virtual void SetDataSet(TCustomKXDataSet* dataSet) { FDataSet = dataSet; }
    TKXAddFilesOptions Options() const { return FOptions; }
    void SetOptions(TKXAddFilesOptions options) { FOptions = options; }

    void Abort() { FAborted.store(true, std::memory_order_release); }
    bool ActionIsAborted() const
    {
        return FAborted.load(std::memory_order_acquire) || QueryParam.AbortAction;
    }

    // Connects the end event and starts the thread.
    void Resume();

    TDBUpdateThreadWorkMode Mode() const { return FMode; }
    // Items whose files were found missing (on the document's catalogue); nil until the check ends.
    TDBIDList* DeadFiles() const { return FDeadFiles.get(); }

    TOnUpdateProgress FOnProgress;
    TOnTerminate OnTerminate;
    bool FreeOnTerminate = true;
    // The run's answers to questions; AbortAction set by an answer ends the run. Written only
    // on the owner's thread while the worker waits for it.
    TKXMultiQueryParam QueryParam;

protected:
    // Abort has been called; unlike ActionIsAborted safe to ask from any thread, since the
    // answers to questions belong to the run's thread.
    bool AbortRequested() const { return FAborted.load(std::memory_order_acquire); }
    // The progress report of the run's kind; runs in the worker and decides whether to report.
    virtual void UpdateStatus() = 0;
    // Calls FOnProgress on the owner's thread.
    void Report(const QString& currentItem, int progresMax, int progresCur);
    // Runs fn on the owner's thread and waits for it.
    void RunOnOwner(const std::function<void()>& fn);
    // The document's catalogue, or its parent when it is itself a child catalogue.
    TKXDataBase& BaseDataBase() const;
    // Whether the stored file of an item still exists, for the link checks. Not checked (no
    // answer): network-relative and disc paths and files on a volume that is not mounted.
    enum TLinkState { lsPresent, lsMissing, lsUnknown };
    static TLinkState CheckLink(const QString& path);
    // CurFile for the link checks: the item's path, for a cut cue track the sheet's file.
    static QString LinkPathOf(const TKXDataBase& db, TDBFieldID id);
    // Marks the item (CurFile checked) by the check's answer; a missing file joins dead.
    void CheckItemLink(TKXDataBase& db, TDBFieldID id, TDBFieldIDList& dead);
    // FDeadFiles := the still listed items of dead, made on the owner's thread.
    void TakeDeadFiles(TKXDataBase& db, const TDBFieldIDList& dead);
    // The items of list that db still holds, by identity; on the owner's thread.
    static TDBFieldIDList LiveItems(TKXDataBase& db, const TDBFieldIDList& list);

    TDBFieldID TempID = nullptr;
    QString CurDir;
    QString CurFile;
    uint32_t CurIdx = 0;
    int FUpdateCount = 0;
    TDBUpdateThreadWorkMode FMode = wmIdle;
    TDBUpdateThreadWorkMode OldMode = wmIdle;
    TCustomKXDataSet* FDataSet = nullptr;
    TKXAddFilesOptions FOptions = 0;
    std::unique_ptr<TDBIDList> FDeadFiles;

private:
    QPointer<QObject> FOwner;
    std::atomic<bool> FAborted{false};
};

// True for the extension of a track cut out of a cue sheet (compared exactly).
bool IsCuePartPath(const QString& path);
