#pragma once
// The move/copy dialog's plan: one destination path per item under the destination folder,
// either straight into it or sorted by the smart grouping (artist and album folders, the small
// groups gathered in one folder). Every name is unique within its folder (name.ext,
// name_(2).ext, ...), so no two items are planned onto one path, and no planned path leaves
// the destination. The plan is what the operation runs and what the preview shows.
//
// Thread rules: main thread; planning runs inside one catalogue batch.

#include "filework/ui/KXFileNaming.h"
#include "items/KXIDLists.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TKXDataBase;

struct TMoveCopyOptions
{
    QString Destination;         // a folder in the program's path form
    bool SortFiles = false;      // "Группировать файлы" (smart grouping)
    bool RenameFiles = false;    // "Преименовывать файлы"
    bool FolderStrProcess = true; // the rename rules apply to folder names too
    bool ArtistPref = false;
    int AlbumLimit = 3;
    int ArtistLimit = 3;
    QString OtherFolder;
    TFileNamingRules Naming;
};

// One folder of a tree page's structure: the titles of its nodes from the top level down, and
// the items of its last node (a node without children).
struct TMoveCopyLeaf
{
    QStringList Titles;
    TDBFieldIDList Items;
};

struct TMoveCopyPlan
{
    QStringList Paths;     // sorted without regard to case
    TDBFieldIDList Items;  // the item of each path
    int32_t DriveType = 0; // of the destination's root
    // Whether every item given got a path (hidden items get none: then nothing runs).
    bool Complete = false;
};

// A destination on a removable disc ("[Disc]:\\folder"): the letter of the drive that holds
// that disc now, found through a catalogue item stored on it; while no drive holds it the
// catalogue's insert-disc question is asked until it is there or the user skips or aborts.
// Anything else, and a disc nothing is known of, comes back unchanged.
QString ResolveDiscDestination(TKXDataBase& db, const QString& destination, void* owner);

// The plan that repeats a tree page's structure: each leaf's items go into the folder made of
// its titles (each made safe as a path part, processed like folder names) below the
// destination. An item the page shows in several leaves is planned once, at its first leaf.
// Complete only when every item of items got a path; a page that leaves items out (filters,
// the kind of page) gives an incomplete plan whose Items are those it planned.
// progress: the folder being planned.
TMoveCopyPlan PlanByLeaves(TKXDataBase& db, const TDBFieldIDList& items, const std::vector<TMoveCopyLeaf>& leaves,
                           const TMoveCopyOptions& options, const std::function<void(const QString&)>& progress = {});

// progress: the folder being planned (empty while the statistics are built).
TMoveCopyPlan PlanMoveCopy(TKXDataBase& db, const TDBFieldIDList& items, const TMoveCopyOptions& options,
                           const std::function<void(const QString&)>& progress = {});
