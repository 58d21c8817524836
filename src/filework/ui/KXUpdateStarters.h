#pragma once
// The starters of the catalogue update runs, which the commands, the add dialog, the tag
// dialogs and the main window call. Each kind of run has a slot (adding, dead links, tags); a
// request whose slot is busy waits in the queue (KXUpdaterQue.h) and starts when the running
// run of its slot has ended:
//   - add and silent-add requests after an add run, tag-read and tag-write requests after a
//     tag run; a dead-link request while one runs only draws attention to its window;
//   - a run that the user cancels drops its own request from the queue, so it does not start
//     again by itself.
//
// Thread rules: main thread only.

#include "filework/KXAddFilesRun.h"
#include "filework/ui/KXUpdaterQue.h"

#include <QStringList>

class TKXUpdateSession;

// The sessions that hold the slots, nil when free.
TKXUpdateSession*& AddSlot();
TKXUpdateSession*& DeadLinkSlot();
TKXUpdateSession*& TagSlot();

void StartAddFiles(TCustomKXDataSet* dataSet, const QStringList& paths, const QString& filterName, TKXAddFilesOptions options);
// An add run that never shows its window.
void StartSilentAddFiles(TCustomKXDataSet* dataSet, const QStringList& paths, const QString& filterName,
                         TKXAddFilesOptions options);
void StartAddPath(TCustomKXDataSet* dataSet, const QString& path, const QString& filterName, TKXAddFilesOptions options);
void StartSilentAddFile(TCustomKXDataSet* dataSet, const QString& path, const QString& filterName,
                        TKXAddFilesOptions options);
// Empty ids: every item of the catalogue.
void StartTagRead(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids);
void StartTagWrite(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids);
void StartDeadLinkCheck(TCustomKXDataSet* dataSet);

// For a multi-disc run: an add run in the add slot with its window shown, not started;
// nullptr while the add slot is busy.
TDBAddFilesThread* CreateDiscAddRun(TCustomKXDataSet* dataSet);

// After a run of the kind has ended: starts the requests that waited for its slot.
void RestartQueued(TUpdateOpCode kind);
