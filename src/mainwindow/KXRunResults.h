#pragma once
// The main window's side of the update runs' results: a run that asks for its items on the
// main window (added files, dead links, failed tags) gets a new page tab whose catalogue list
// shows them; add runs take the window's settings (file name to tag, auto-fill); the
// automatic removal of dead links is the window's setting "AutoDeleteDeadOnUpdate"; folders
// chosen in the add dialog join the document's favourite folders.
//
// Installed as the runs' host while it lives; the host in place before comes back after it.
//
// Thread rules: main thread only.

#include "filework/ui/KXRunResultsHost.h"

class TKorvexMain;
struct TKXMainSettings;

class TKXRunResults final : public IKXRunResultsHost
{
public:
    // settings: the window's own, changed in place by SetAutoDeleteDeadOnUpdate.
    TKXRunResults(TKorvexMain& window, TKXMainSettings& settings);
    ~TKXRunResults() override;
    TKXRunResults(const TKXRunResults&) = delete;
    TKXRunResults& operator=(const TKXRunResults&) = delete;

    void ShowItemsOnNewPage(const TDBFieldIDList& ids, const QString& title, QChar kind, int imageIndex) override;
    bool AutoDeleteDeadOnUpdate() const override;
    void SetAutoDeleteDeadOnUpdate(bool value) override;
    void PrepareAddRun(TDBAddFilesThread& run) override;
    void AddFavouriteFolders(TCustomKXDataSet* dataSet, const QStringList& folders) override;

private:
    TKorvexMain& FWindow;
    TKXMainSettings& FSettings;
    IKXRunResultsHost* FPrevious;
};
