/*
 * Carries one update run from start to end: it passes progress to whoever listens, applies the
 * results to the catalogue and then deletes itself. A session must therefore be created with new
 * and not touched once OnEndUpdate has run. Start comes before CreateView, which needs the run to
 * give it the owner of its questions. Catalogue notifications arrive through TEar and either
 * cancel the run or ask for a second check of file names. TKXRunningUpdaters lists the living
 * sessions and tells its listeners when one comes, goes or changes visibility.
 */
#include "filework/ui/KXUpdateSession.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXTagRuns.h"
#include "filework/KXViewServices.h"
#include "filework/ui/KXUpdatePresenter.h"
#include "filework/ui/KXUpdateStarters.h"
#include "platform/RegIniFile.h"
#include "util/LogFile.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const QString ProgramKey = QStringLiteral("Software\\BROX\\Korvex");
const QString UpdaterSection = QStringLiteral("Updater");

bool IsChildCatalogue(const TKXDataBase& db)
{
    return dynamic_cast<const TKXDataBaseUpdates*>(&db) != nullptr;
}

} // namespace

QString PhaseCaption(TDBUpdateThreadWorkMode mode)
{
    switch (mode) {
    case wmFindFiles: return QStringLiteral("Просмотр папки");
    case wmAddFiles: return QStringLiteral("Добавление файла");
    case wmReadTag: return QStringLiteral("Чтение тега");
    case wmWriteTag: return QStringLiteral("Запись тега");
    case wmM3UImport: return QStringLiteral("Импортирование файлов из списков воспроизведения");
    case wmIdle: return QStringLiteral("n/a");
    case wmCheckFileLink: return QStringLiteral("Проверка файла");
    case wmM3UListImport: return QStringLiteral("Импорт списков воспроизведения");
    }
    return QString();
}

bool IsUpdaterHidden(const QString& caption)
{
    // The caption is the value's name, the same one SaveHideByDefault writes, so each kind of
    // caption has its own setting. Without a stored value the answer is false.
    return TRegIniFile(ProgramKey).ReadBool(UpdaterSection, caption, false);
}

TKXUpdateSession::TKXUpdateSession(TUpdateOpCode opCode, TCustomKXDataSet* dataSet, TKXUpdateSession** slot,
                                   const QString& caption)
    : FUpdateOpCode(opCode), FDataSet(dataSet), MonitorVar(slot), FCaption(caption)
{
    TKXRunningUpdaters::Instance().Add(this);
}

TKXUpdateSession::~TKXUpdateSession()
{
    // The slot is cleared only while it still points here, since a newer session may have taken
    // it.
    if (MonitorVar && *MonitorVar == this)
        *MonitorVar = nullptr;
    if (!FSilentMode)
        SaveHideByDefault();
    // The view was created with a reference to this session, so it goes while the session is still
    // whole, and before Remove calls the listeners.
    FView.reset();
    TKXRunningUpdaters::Instance().Remove(this);
}

void TKXUpdateSession::SaveHideByDefault() const
{
    // The destructor calls this method, and an exception leaving a destructor would end the
    // program.
    try {
        TRegIniFile(ProgramKey).WriteBool(UpdaterSection, FCaption, HideByDefault);
    } catch (...) {
        LogTrace(QStringLiteral("TKXUpdateSession.SaveHideByDefault: настройка не записана"));
    }
}

void TKXUpdateSession::Start(TDBBaseUpdateThread* run, bool resume)
{
    FUpdateThread = run;
    // Both callbacks are in place before Resume, so no early progress or quick end is missed. With
    // resume false, the caller has to start the run.
    run->FOnProgress = [this](TDBBaseUpdateThread*, TDBUpdateThreadWorkMode mode, const QString& item, int max, int cur) {
        UpdateProgress(mode, item, max, cur);
    };
    run->OnTerminate = [this](TDBBaseUpdateThread* sender) { OnEndUpdate(sender); };
    if (resume)
        run->Resume();
}

void TKXUpdateSession::CreateView(bool show)
{
    FView = UpdatePresenter().CreateView(*this);
    // The worker reads the owner of its questions only in calls to this thread.
    if (FView && FUpdateThread)
        FUpdateThread->QueryParam.Data = FView->QuestionOwner();
    // A silent session may own a view, but it is not shown from here.
    if (FView && show && !FSilentMode)
        FView->ShowView();
    VisibilityChanged();
}

void TKXUpdateSession::UpdateProgress(TDBUpdateThreadWorkMode workMode, const QString& currentItem, int progresMax,
                                      int progresCur)
{
    FProgress.WorkMode = workMode;
    FProgress.Phase = PhaseCaption(workMode);
    switch (workMode) {
    case wmReadTag:
    case wmWriteTag:
    case wmM3UListImport:
        FProgress.Max = progresMax;
        FProgress.Position = progresCur;
        FProgress.CurrentItem = currentItem;
        FProgress.Count.clear();
        // Position 3 of 12 reads "Файл 3 из 12".
        FProgress.Status = QStringLiteral("Файл %1 из %2").arg(progresCur).arg(progresMax);
        break;
    case wmCheckFileLink:
        FProgress.Max = progresMax;
        FProgress.Position = progresCur;
        FProgress.CurrentItem = currentItem;
        break;
    case wmIdle:
        break;
    case wmFindFiles:
    case wmAddFiles:
    case wmM3UImport:
        FProgress.CurrentItem = currentItem;
        // These phases show a running count only; Max and Position keep their earlier values.
        FProgress.Count = QString::number(progresCur);
        break;
    }
    if (OnProgress)
        OnProgress();
}

void TKXUpdateSession::Cancel()
{
    // This only asks the run to stop. The session stays alive and listed until OnEndUpdate deletes
    // it.
    if (FUpdateThread)
        FUpdateThread->Abort();
    if (FView && FView->IsShown())
        FView->HideView();
    // A new add run may start while the cancelled one is still ending its current file.
    if (FUpdateOpCode == ucAddFiles || FUpdateOpCode == ucSilentAddFiles) {
        if (MonitorVar && *MonitorVar == this)
            *MonitorVar = nullptr;
        // With its slot pointer gone, the destructor can no longer clear a slot that a newer
        // session has filled.
        MonitorVar = nullptr;
    }
    VisibilityChanged();
}

void TKXUpdateSession::VisibilityChanged()
{
    TKXRunningUpdaters::Instance().Changed();
}

void TKXUpdateSession::TEar::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void*)
{
    // Ignores other catalogues, and the time before Start and after the run has ended.
    if (!FSession.FDataSet || dataBase != &FSession.FDataSet->DataBase() || !FSession.FUpdateThread)
        return;
    switch (reason) {
    case kxnCleared:
    case kxnLoaded:
        FSession.Cancel();
        break;
    case kxnItemsAppended:
        FSession.FNeedRevalidateFileNames = true;
        break;
    case kxnFieldsChanged: {
        const auto* fields = static_cast<const TFieldSet*>(data1);
        // Only a change of file paths can make the names collected by the run out of date. A null
        // field set is passed over.
        if (fields && std::find(fields->begin(), fields->end(), fkxFilePath) != fields->end())
            FSession.FNeedRevalidateFileNames = true;
        break;
    }
    default:
        break;
    }
}

void TKXUpdateSession::ApplyAddRun(TDBAddFilesThread& run)
{
    // The queue is told first, so the files leave it even when the run has no child catalogue to
    // merge.
    UpdaterQue().DoneFiles(FDataSet, run.FileList(), FUpdateOpCode);
    TKXDataBaseUpdates* child = run.DBUpdates();
    if (!child)
        return;
    if (FNeedRevalidateFileNames) {
        // Files that reached the catalogue by another way while the run went are not added twice.
        TKXDataBase& db = FDataSet->DataBase();
        child->BeginUpdate();
        // Goes from the end because a deletion shifts the rows behind it: removing row 3 of 5
        // moves row 4 to 3, which has been visited already. This must be done before MergeResults
        // brings the rows into the main catalogue.
        for (int i = child->Count() - 1; i >= 0; --i) {
            const TDBFieldID id = child->Items(i);
            if (db.FindFile(child->FilePath(id)))
                child->Del(id);
        }
        child->EndUpdate();
    }
    const TDBFieldIDList added = run.MergeResults();
    const bool onMainList = run.Options() & kxaShowResultOnMainList;
    // A run that asks for the main list shows its files there even in silent mode.
    if (!FSilentMode || onMainList)
        UpdatePresenter().ShowAddedFiles(added, FDataSet->DataBase(), onMainList);
}

void TKXUpdateSession::ApplyTagRun(TDBTagReaderThread& run, bool aborted)
{
    // After an abort, DropOwnRequest has already told the queue, so only UpdateParent is left to
    // do.
    if (!aborted) {
        UpdaterQue().DoneFiles(FDataSet, run.UpdateList(), FUpdateOpCode);
        if (!IsChildCatalogue(FDataSet->DataBase()) && run.FailledProcess() && run.FailledProcess()->Count() > 0) {
            const TTagQueryDlgType type = FUpdateOpCode == ucWriteTag ? tqWriteError : tqReadError;
            UpdatePresenter().ShowTagWriteQuery(FDataSet, run.FailledProcess()->List, type);
        }
    }
    run.UpdateParent();
}

void TKXUpdateSession::DropOwnRequest(TDBBaseUpdateThread& run)
{
    // The two kinds of run keep their files in different lists; a run of another type leaves the
    // queue alone.
    if (auto* add = dynamic_cast<TDBAddFilesThread*>(&run))
        UpdaterQue().DoneFiles(FDataSet, add->FileList(), FUpdateOpCode);
    else if (auto* tags = dynamic_cast<TDBTagReaderThread*>(&run))
        UpdaterQue().DoneFiles(FDataSet, tags->UpdateList(), FUpdateOpCode);
}

void TKXUpdateSession::OnEndUpdate(TDBBaseUpdateThread* run)
{
    const bool aborted = run->ActionIsAborted();
    try {
        if (aborted) {
            DropOwnRequest(*run);
        } else {
            if (!FSilentMode)
                UpdatePresenter().Toast(QStringLiteral("Обновление базы данных завершино."));
            if (auto* add = dynamic_cast<TDBAddFilesThread*>(run))
                ApplyAddRun(*add);
            if (run->DeadFiles() && run->DeadFiles()->Count() > 0 && !IsChildCatalogue(FDataSet->DataBase()) && !FSilentMode)
                UpdatePresenter().ShowDeadLinks(run->DeadFiles()->List, FDataSet->DataBase(), false);
        }
        // Stands outside the branch above because tag runs are applied after an abort too.
        if (auto* tags = dynamic_cast<TDBTagReaderThread*>(run))
            ApplyTagRun(*tags, aborted);
    } catch (...) {
        LogTrace(QStringLiteral("TKXUpdateSession.OnEndUpdate: исключение при применении результатов"));
    }
    // Copied to locals because no member may be read after the session deletes itself.
    const TUpdateOpCode kind = FUpdateOpCode;
    TCustomKXDataSet* dataSet = FDataSet;
    FUpdateThread = nullptr;
    // The destructor frees the slot and leaves the running list before RestartQueued is called.
    delete this;
    RestartQueued(kind);
    dataSet->DataBase().Notify(kxnPlayListsRead);
}

TKXRunningUpdaters& TKXRunningUpdaters::Instance()
{
    static TKXRunningUpdaters list;
    return list;
}

bool TKXRunningUpdaters::Contains(const TKXUpdateSession* session) const
{
    return std::find(FItems.begin(), FItems.end(), session) != FItems.end();
}

int TKXRunningUpdaters::Listen(std::function<void()> onChange)
{
    // Handles only count up, so an old one never comes to mean a newer listener.
    const int handle = FNextHandle++;
    FListeners.emplace(handle, std::move(onChange));
    return handle;
}

void TKXRunningUpdaters::Unlisten(int handle)
{
    FListeners.erase(handle);
}

void TKXRunningUpdaters::Add(TKXUpdateSession* session)
{
    FItems.push_back(session);
    Changed();
}

void TKXRunningUpdaters::Remove(TKXUpdateSession* session)
{
    std::erase(FItems, session);
    Changed();
}

void TKXRunningUpdaters::Changed()
{
    const auto listeners = FListeners; // a listener may leave while it hears
    for (const auto& [handle, listener] : listeners)
        if (FListeners.count(handle) && listener)
            listener();
}
