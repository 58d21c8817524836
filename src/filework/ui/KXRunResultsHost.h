#pragma once
// What the update runs and their windows need of the main window: a new page tab that shows
// items, its settings for the runs, the document's favourite folders and the filter editor.
// The main window installs its implementation at start; without one, results that ask for a
// page tab are shown in the result viewer instead and the settings keep their defaults.
//
// Thread rules: main thread only.

#include "filework/KXAddFilesRun.h"

#include <QStringList>

class IKXRunResultsHost
{
public:
    virtual ~IKXRunResultsHost() = default;
    // A new page tab with a catalogue list of the items under the title; kind letter and
    // image index of the tab ('S' and 104 for run results).
    virtual void ShowItemsOnNewPage(const TDBFieldIDList& ids, const QString& title, QChar kind, int imageIndex) = 0;
    // The main window's setting "AutoDeleteDeadOnUpdate" (default False).
    virtual bool AutoDeleteDeadOnUpdate() const { return false; }
    virtual void SetAutoDeleteDeadOnUpdate(bool) {}
    // Gives a new add run the main window's settings (file name to tag, auto-fill).
    virtual void PrepareAddRun(TDBAddFilesThread&) {}
    // Appends folders to the document's favourite folders.
    virtual void AddFavouriteFolders(TCustomKXDataSet*, const QStringList&) {}
    // Opens the filter editor of the document.
    virtual void EditFilters(TCustomKXDataSet*) {}
};

// The installed host, or nullptr.
IKXRunResultsHost* RunResultsHost();
// Installs the host (nullptr: none); returns the previous one.
IKXRunResultsHost* SetRunResultsHost(IKXRunResultsHost* host);
