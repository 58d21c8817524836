#pragma once
// How the rename dialog and the move/copy dialog name a file: from the rename frame's
// template (rendered for the item) and its string processor, never leaving the folder the
// name is joined to: every character a file name cannot hold becomes "_", also when the
// find/replace rules bring one in, and a name that comes out empty keeps the item's own.
//
// Thread rules: main thread (reads the catalogue).

#include "items/KXIDLists.h"

#include <QString>
#include <QStringList>

class TKXDataBase;
class TStringProcessor;

struct TFileNamingRules
{
    QString Template;                         // empty: no template
    const TStringProcessor* Processor = nullptr; // nil: no processing
};

// The rename dialog's new name (without extension): the template's rendering, else the file-name
// field; then the processor; an empty result gives the file-name field.
QString RenameDialogNewName(const TKXDataBase& db, TDBFieldID id, const TFileNamingRules& rules);

// The move/copy dialog's name (with extension): the stored file name without renaming; with it,
// the template's rendering and the item's file type, else the stored name, then the processor
// over the whole name.
QString MoveCopyFileName(const TKXDataBase& db, TDBFieldID id, bool rename, const TFileNamingRules& rules);

// A folder name after the rules' processor (when processFolders), made safe as a path part.
QString MoveCopyFolderName(const QString& name, bool processFolders, const TFileNamingRules& rules);

// name made unique among planned (full paths, compared without case) when joined to folder:
// "_(" N ")" is inserted before the extension, N from 2 upward.
QString UniqueFileName(const QString& folder, const QString& name, const QStringList& plannedSortedCI);

// The item's stored path with its file renamed to name (without extension) in its own folder:
// the folder, name and the item's extension. A path on a removable disc keeps its disc name.
QString PathWithNewName(const TKXDataBase& db, TDBFieldID id, const QString& name);

// The stored file name of a path (after its last "\").
QString StoredFileName(const QString& path);
