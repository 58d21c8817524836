#pragma once
// TKXUpdateSession: everything between a started update run and its end, without widgets. It
// owns the run's progress window (through the presenter), keeps the progress the run last
// reported for the window and the background-tasks popup to draw, aborts the run when the
// user cancels or the catalogue is cleared or reloaded, and applies the run's results on the
// main thread when it ends: merge of the added files, result windows, the tag buffer written
// back, and the restart of the requests that waited in the queue.
//
// A session lives exactly as long as its run and deletes itself after the end handling.
// RunningUpdaters lists every live session.
//
// Thread rules: main thread only; the run reports through blocking queued calls, and a report
// only stores the values (the window copies them on its own timer), so the worker never waits
// for a repaint.

#include "catalogue/KXNotifications.h"
#include "filework/KXUpdateRun.h"
#include "filework/ui/KXUpdaterQue.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class IKXUpdateView;

// What the progress window shows.
struct TKXRunProgress
{
    TDBUpdateThreadWorkMode WorkMode = wmIdle;
    QString Phase = QStringLiteral("Просмотр папки"); // StaticText2
    QString CurrentItem;                               // Label2
    QString Count;                                     // Label1
    QString Status = QStringLiteral("Найдено файлов"); // StaticText1
    int Max = 0;
    int Position = 0;
    // The bar runs as a marquee while files are being found.
    bool Marquee() const { return WorkMode == wmFindFiles || WorkMode == wmAddFiles || WorkMode == wmM3UImport; }
};

QString PhaseCaption(TDBUpdateThreadWorkMode mode);

class TKXUpdateSession
{
public:
    // Slot: the variable that holds the session while it runs (cleared when it goes).
    TKXUpdateSession(TUpdateOpCode opCode, TCustomKXDataSet* dataSet, TKXUpdateSession** slot, const QString& caption);
    ~TKXUpdateSession();
    TKXUpdateSession(const TKXUpdateSession&) = delete;
    TKXUpdateSession& operator=(const TKXUpdateSession&) = delete;

    TUpdateOpCode OpCode() const { return FUpdateOpCode; }
    TCustomKXDataSet* DataSet() const { return FDataSet; }
    const QString& Caption() const { return FCaption; }
    const TKXRunProgress& Progress() const { return FProgress; }
    TDBBaseUpdateThread* UpdateThread() const { return FUpdateThread; }
    IKXUpdateView* View() const { return FView.get(); }
    bool SilentMode() const { return FSilentMode; }
    bool NeedRevalidateFileNames() const { return FNeedRevalidateFileNames; }

    // The check box "Не показывать этот диалог в дальнейшем": the caption's runs start hidden.
    bool HideByDefault = false;

    // Takes the run (not started) and binds its progress and end events; starts it unless the
    // caller does (a multi-disc run starts its disc runs itself).
    void Start(TDBBaseUpdateThread* run, bool resume = true);
    // Makes the window; shows it unless hidden (silent runs have none shown).
    void CreateView(bool show);
    void SetSilent() { FSilentMode = true; }

    // The run's progress handler.
    void UpdateProgress(TDBUpdateThreadWorkMode workMode, const QString& currentItem, int progresMax, int progresCur);
    // Cancel, window close or a catalogue that was cleared or reloaded: the run is aborted, the
    // window hides, and the add slot is free at once.
    void Cancel();
    // The window was shown or hidden: the popup hears it.
    void VisibilityChanged();

    // Called when progress has changed (the popup's frame).
    std::function<void()> OnProgress;

private:
    class TEar final : public TKXDBControlsNotificator
    {
    public:
        explicit TEar(TKXUpdateSession& session) : FSession(session) {}
        void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

    private:
        TKXUpdateSession& FSession;
    };

    void OnEndUpdate(TDBBaseUpdateThread* run);
    void ApplyAddRun(class TDBAddFilesThread& run);
    void ApplyTagRun(class TDBTagReaderThread& run, bool aborted);
    void DropOwnRequest(TDBBaseUpdateThread& run);
    void SaveHideByDefault() const;

    TUpdateOpCode FUpdateOpCode;
    TCustomKXDataSet* FDataSet;
    TKXUpdateSession** MonitorVar;
    QString FCaption;
    bool FSilentMode = false;
    bool FNeedRevalidateFileNames = false;
    TKXRunProgress FProgress;
    TDBBaseUpdateThread* FUpdateThread = nullptr;
    std::unique_ptr<IKXUpdateView> FView;
    TEar FEar{*this};
};

// Every live session, oldest first, and who wants to hear of a change (a session came or went,
// or its window was shown or hidden).
class TKXRunningUpdaters
{
public:
    static TKXRunningUpdaters& Instance();
    const std::vector<TKXUpdateSession*>& Items() const { return FItems; }
    bool Contains(const TKXUpdateSession* session) const;

    int Listen(std::function<void()> onChange);
    void Unlisten(int handle);

    void Add(TKXUpdateSession* session);
    void Remove(TKXUpdateSession* session);
    void Changed();

private:
    std::vector<TKXUpdateSession*> FItems;
    std::map<int, std::function<void()>> FListeners;
    int FNextHandle = 1;
};

// Whether runs of the caption start hidden (registry "Updater\<caption>", False when missing).
bool IsUpdaterHidden(const QString& caption);
