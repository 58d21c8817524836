/*
 * Turns requests to add files, read or write tags, or check for dead links into a session with a
 * configured run. A starter first looks at the slot of its kind. If it is free, the starter fills
 * it with a new session, hands over the run and then makes the window. If it is busy, add and tag
 * requests go to the queue, while a dead-link request only flashes the running window.
 * RestartQueued works in the other direction and feeds waiting requests back once a slot is free
 * again.
 */
#include "filework/ui/KXUpdateStarters.h"
#include "filework/ui/KXUniqueIDs.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXDeadLinkRun.h"
#include "filework/KXTagRuns.h"
#include "filework/KXViewServices.h"
#include "filework/ui/KXRunResultsHost.h"
#include "filework/ui/KXUpdatePresenter.h"
#include "filework/ui/KXUpdateSession.h"

namespace {

// The captions are also the registry keys that IsUpdaterHidden looks up, so a reworded caption
// loses the user's saved choice to hide its window.
const QString AddCaption = QStringLiteral("Добавление файлов в базу данных");
const QString DeadCaption = QStringLiteral("Удаление неверных ссылок");
const QString ReadCaption = QStringLiteral("Чтение тегов");
const QString WriteCaption = QStringLiteral("Запись тегов");

// The slot must be free, which the callers check first: assigning over a live session would lose
// the busy mark of its run. The session gets the slot's address so that it can clear the slot when
// it goes.
TKXUpdateSession* NewSession(TUpdateOpCode kind, TCustomKXDataSet* dataSet, TKXUpdateSession*& slot, const QString& caption)
{
    auto* session = new TKXUpdateSession(kind, dataSet, &slot, caption);
    slot = session;
    return session;
}

TDBAddFilesThread* NewAddRun(TCustomKXDataSet* dataSet, const QStringList& paths, const QString& filterName,
                             TKXAddFilesOptions options)
{
    auto* run = new TDBAddFilesThread;
    run->SetDataSet(dataSet);
    run->FFilter = filterName;
    run->SetFileList(paths);
    run->SetOptions(options);
    // The host comes last, so it sees the run with its document, filter, paths and options already
    // set. Without a host the run keeps just these.
    if (IKXRunResultsHost* host = RunResultsHost())
        host->PrepareAddRun(*run);
    return run;
}

void StartAddRun(TCustomKXDataSet* dataSet, const QStringList& paths, const QString& filterName,
                 TKXAddFilesOptions options, TUpdateOpCode kind)
{
    // The kind picks the queue list, so a waiting silent request stays silent when it is
    // restarted.
    if (AddSlot()) {
        UpdaterQue().AddToQue(dataSet, paths, options, filterName, kind);
        return;
    }
    TKXUpdateSession* session = NewSession(kind, dataSet, AddSlot(), AddCaption);
    const bool silent = kind == ucSilentAddFiles;
    if (silent)
        session->SetSilent();
    else
        session->HideByDefault = IsUpdaterHidden(AddCaption);
    session->Start(NewAddRun(dataSet, paths, filterName, options));
    // The view is made even when it is not shown. One reason is enough to keep it hidden: a silent
    // kind, the saved choice for the caption, or kxaForceBackGround in the options.
    session->CreateView(!silent && !session->HideByDefault && !(options & kxaForceBackGround));
}

// Reads and writes share the tag slot, so they never overlap. This function does not test the slot
// itself; its callers must do so.
void StartTagRun(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, bool write)
{
    const QString& caption = write ? WriteCaption : ReadCaption;
    TKXUpdateSession* session = NewSession(write ? ucWriteTag : ucReadTag, dataSet, TagSlot(), caption);
    session->HideByDefault = IsUpdaterHidden(caption);
    TDBTagReaderThread* run = write ? new TDBTagWriteThread : new TDBTagReaderThread;
    run->SetDataSet(dataSet);
    run->SetUpdateList(ids);
    session->Start(run);
    session->CreateView(!session->HideByDefault);
}

} // namespace

TKXUpdateSession*& AddSlot()
{
    static TKXUpdateSession* slot = nullptr;
    return slot;
}

TKXUpdateSession*& DeadLinkSlot()
{
    static TKXUpdateSession* slot = nullptr;
    return slot;
}

TKXUpdateSession*& TagSlot()
{
    static TKXUpdateSession* slot = nullptr;
    return slot;
}

void StartAddFiles(TCustomKXDataSet* dataSet, const QStringList& paths, const QString& filterName, TKXAddFilesOptions options)
{
    StartAddRun(dataSet, paths, filterName, options, ucAddFiles);
}

void StartSilentAddFiles(TCustomKXDataSet* dataSet, const QStringList& paths, const QString& filterName,
                         TKXAddFilesOptions options)
{
    StartAddRun(dataSet, paths, filterName, options, ucSilentAddFiles);
}

void StartAddPath(TCustomKXDataSet* dataSet, const QString& path, const QString& filterName, TKXAddFilesOptions options)
{
    StartAddFiles(dataSet, {path}, filterName, options);
}

void StartSilentAddFile(TCustomKXDataSet* dataSet, const QString& path, const QString& filterName,
                        TKXAddFilesOptions options)
{
    StartSilentAddFiles(dataSet, {path}, filterName, options);
}

void StartTagRead(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids)
{
    // Unlike a write, a read that can start at once is not recorded in the queue.
    if (TagSlot()) {
        // "Every item" cannot wait as a list: the request is dropped.
        if (!ids.empty())
            UpdaterQue().AddToQue(dataSet, WithoutDuplicates(ids), ucReadTag);
        return;
    }
    StartTagRun(dataSet, ids, false);
}

void StartTagWrite(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids)
{
    // An empty list means the whole catalogue to a read, so it must not reach StartTagRun as a
    // write.
    if (ids.empty())
        return;
    // Recorded first: a write that has to wait starts when the running tag run has ended.
    UpdaterQue().AddToQue(dataSet, WithoutDuplicates(ids), ucWriteTag);
    if (TKXUpdateSession* running = TagSlot()) {
        // The session has no view until CreateView has run, hence the test.
        if (IKXUpdateView* view = running->View())
            view->Flash();
        return;
    }
    StartTagRun(dataSet, ids, true);
}

// A second request is not queued, because the running check already covers the same kind of work;
// RestartQueued therefore has nothing to do for ucDeadRemove.
void StartDeadLinkCheck(TCustomKXDataSet* dataSet)
{
    if (TKXUpdateSession* running = DeadLinkSlot()) {
        if (IKXUpdateView* view = running->View())
            view->Flash();
        return;
    }
    TKXUpdateSession* session = NewSession(ucDeadRemove, dataSet, DeadLinkSlot(), DeadCaption);
    session->HideByDefault = IsUpdaterHidden(DeadCaption);
    auto* run = new TDBDeadLinkRemoveThread;
    run->SetDataSet(dataSet);
    session->Start(run);
    session->CreateView(!session->HideByDefault);
}

// The slot counts as busy from here on, even before the caller starts the run, so add requests
// made meanwhile go to the queue. The window is shown whatever the saved choice says.
TDBAddFilesThread* CreateDiscAddRun(TCustomKXDataSet* dataSet)
{
    if (AddSlot())
        return nullptr;
    TKXUpdateSession* session = NewSession(ucAddFiles, dataSet, AddSlot(), AddCaption);
    session->HideByDefault = IsUpdaterHidden(AddCaption);
    TDBAddFilesThread* run = NewAddRun(dataSet, {}, QString(), 0);
    session->Start(run, false);
    session->CreateView(true);
    return run;
}

// Call it once the slot is free. With two add requests waiting, for documents A and then B, B
// starts and takes the slot; A then finds it busy and merges into its own entry, which changes
// nothing because its paths are already there.
void RestartQueued(TUpdateOpCode kind)
{
    TUpdaterQue& que = UpdaterQue();
    const auto restart = [&](TUpdateOpCode queued, const auto& start) {
        // A started request may merge back into the queue: walk a snapshot, last to first.
        std::vector<TUpdaterQueItem*> items;
        for (const auto& item : que.GetQueList(queued))
            items.push_back(item.get());
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            start(**it);
    };
    switch (kind) {
    case ucAddFiles:
    case ucSilentAddFiles:
        // Normal add requests get the slot before silent ones; whatever comes after the first
        // start goes back to the queue.
        restart(ucAddFiles, [&](TUpdaterQueItem& item) {
            if (!item.FFiles.isEmpty())
                StartAddFiles(item.FDataSet, item.FFiles, item.FFilter, item.FOptions);
        });
        restart(ucSilentAddFiles, [&](TUpdaterQueItem& item) {
            if (!item.FFiles.isEmpty())
                StartSilentAddFiles(item.FDataSet, item.FFiles, item.FFilter, item.FOptions);
        });
        break;
    case ucReadTag:
    case ucWriteTag:
        restart(ucReadTag, [&](TUpdaterQueItem& item) {
            // A tag request can be left empty when its items are deleted or done. Without the
            // count test, an empty read would start on the whole catalogue. The slot is tested
            // here because StartTagRun does not do it.
            if (item.FDBItems.Count() > 0 && !TagSlot())
                StartTagRun(item.FDataSet, item.FDBItems.List, false);
        });
        restart(ucWriteTag, [&](TUpdaterQueItem& item) {
            if (item.FDBItems.Count() > 0 && !TagSlot())
                StartTagRun(item.FDataSet, item.FDBItems.List, true);
        });
        break;
    case ucDeadRemove:
        break;
    }
}
