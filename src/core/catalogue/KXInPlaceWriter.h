#pragma once
// Writes into the open catalogue file without a full save: the fixed parts of items whose
// fixed-width fields changed, and the play history into the room that the last save left it
// (its record plus the reserve behind it).
//
// The file must hold exactly what was last saved or loaded (a version-12 stream at offset
// 0). So writing is allowed only from such a save or load until anything changes the
// catalogue's structure or a field outside the fixed part (clearing, deleting, merging,
// sorting on load, a text or dictionary field): after that every write waits for the next
// full save, and a history or rating write never lands where the file holds other data.
// Every failure only answers that a full save is needed; nothing here raises.
//
// Before every write the file is checked to still be the one that was opened: the same file
// under its name (not renamed away or replaced) with the size and modification time that it
// had when opened or last written here. When another process has changed it, writing stops
// until the next full save.
//
// The file is held open for writing while other programs may read it; a second writer is
// kept out by an exclusive advisory lock.
//
// Thread rules: main thread only.

#include <QString>

#include <cstdint>
#include <memory>

class QFile;
struct stat;
class TKXDataBase;

extern bool OptDirectFileWrite; // "KXFileDirectAccesWrite": allows the in-place writing

class TKXInPlaceWriter
{
public:
    TKXInPlaceWriter();
    ~TKXInPlaceWriter();
    TKXInPlaceWriter(const TKXInPlaceWriter&) = delete;
    TKXInPlaceWriter& operator=(const TKXInPlaceWriter&) = delete;

    const QString& SourceFile() const { return FSourceFile; }
    // Opens the file (a Windows-form or host path) or, with an empty name, closes it; a file
    // that cannot be opened or locked leaves none held.
    void SetSourceFile(const QString& name);

    // After a full save or a version-12 load: where the history record stands, the bytes its
    // record and reserve take, and the number of items in the file.
    void Allow(int64_t historySeek, int64_t historyRoom, int itemCount);
    void Block();
    bool CanWrite() const { return FCanDirectWriteToFile; }
    int64_t PlayHistorySeek() const { return FPlayHistorySeek; }

    // True when a full save is still needed (see TKXDataBase::WriteChangedRecordsInPlace).
    bool WriteChangedRecords(TKXDataBase& db);
    // True when the history record was written where it stands.
    bool WritePlayHistory(TKXDataBase& db);

private:
    bool Ready() const;
    bool StillTheOpenedFile() const;
    void RememberFileStamp();
    bool WriteAt(int64_t position, const char* data, int64_t size);

    struct TFileStamp
    {
        uint64_t Device = 0, Inode = 0;
        int64_t Size = 0, ModifiedSec = 0, ModifiedNsec = 0;
        bool operator==(const TFileStamp&) const = default;
    };
    static TFileStamp StampOf(const struct stat& info);

    QString FSourceFile;
    std::unique_ptr<QFile> FSourceFileStream;
    int FLockHandle = -1;
    bool FCanDirectWriteToFile = false;
    int64_t FPlayHistorySeek = 0;
    int64_t FHistoryRoom = 0;
    int FItemCountInFile = 0;
    TFileStamp FStamp;
};
