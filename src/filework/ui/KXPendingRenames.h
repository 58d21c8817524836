#pragma once
// Applying the pending file names that the catalogue holds (set in the lists or by the rename
// dialog): each such item's file is renamed in its own folder to its pending name with its
// extension, through the file operator, so the catalogue follows every file that was renamed.
// The main window's command "Выполнить переименование измененных  файлов" runs it with a
// progress window: PendingRenames, then ProcessFilesWithProgress (FileOpThreadStatus.h) with
// mfoRename and the copies added; ApplyPendingRenames does the same with services of its own.
//
// Thread rules: main thread.

#include "filework/KXFileOperator.h"

#include <QStringList>

class TKXDataBase;

struct TPendingRenames
{
    TDBFieldIDList Items;
    QStringList NewPaths; // one a item: its folder, its pending name and its extension
};

// The renames that FileNamesChangedCnt counts, read inside one catalogue batch.
TPendingRenames PendingRenames(TKXDataBase& dataBase);

// Starts the renames with the given services (a progress window's, or a test's); false when
// there is nothing to rename.
bool ApplyPendingRenames(TKXDataBase& dataBase, const TFileOperatorServices& services);
