#pragma once
// Reading the item entries of the catalogue stream into records, on several threads for a
// large catalogue. A large file whose header gives the entries' length is read in parts of
// about 2 MiB, each read and made into records by the task group on its own: a part finds its
// first entry by itself (a few entries in a row that fit and carry consecutive stored
// positions), and the parts are joined in file order, each checked to begin where the one
// before it ended and read again from there when it does not, so the records are always those
// a walk from the first entry makes. Any other device is read in windows of a few MiB and the
// calling thread walks the entries (each is a fixed part and counted strings, so their bounds
// are found cheaply and every count is checked against the bytes present before anything is
// allocated); runs of entries are made into records by the task group while the walk goes on.
// Records are built straight from the stored bytes, the path and strings copied once; each
// run or part also checks its path order, and its records become a slice of the main table.
//
// Damage (an entry that runs past the end of the device) raises EKXError after every record
// made so far is freed. A random-access device is left right behind the last entry, a
// sequential one is read no further.
//
// Thread rules: the calling thread; the group's tasks touch only the records they make.

#include "catalogue/KXItemTable.h"
#include "items/KXItemRecord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;
class TKXTaskGroup;

// The item strings in stored order.
constexpr TDynString KXStoredStrings[] = {
    dsFilePath, dsTitle, dsComment, dsURL, dsAdditional1, dsAdditional2, dsCopyright,
    dsCUESheet, dsTrack, dsLirics, dsTrackList,
};

struct TKXItemEntriesShape
{
    int32_t Count = 0;
    int32_t RecordSize = 0;
    int32_t StringsPerItem = 0;
    int32_t Length = 0; // the bytes the header gives the entries: a hint, never trusted
    QString RelativeTo; // the catalogue file's name when the paths are stored relative to it
};

struct TKXLoadedItems
{
    std::vector<TKXItemTable::TSlice> Table; // the records in stored order, AbsIndex their position
    size_t Count = 0;
    bool Sorted = true; // the stored order is ours
    int Deleted = 0;    // items stored marked deleted
};

// Reads count bytes of the open file from position at, as far as they go (from any thread,
// the file's position untouched); the number read.
size_t ReadFileAt(int handle, char* into, size_t count, qint64 at);

// Other work of a load, done while the entries are read.
using TKXSideWork = std::vector<std::function<void()>>;

// Reads shape.Count entries from the device's position; progress(i) is called on this thread
// before entries 0, 1024, 2048 and so on. The group runs the record building (it may hold
// other tasks; they are waited for too). sideWork is done meanwhile, in order, by this thread
// once the group has the entries to read; where this thread walks the entries itself, the
// group does it, each piece as a task of its own.
TKXLoadedItems ReadItemEntries(QIODevice& stream, const TKXItemEntriesShape& shape, TKXTaskGroup& group,
                               const std::function<void(int)>& progress, const TKXSideWork& sideWork = {});
