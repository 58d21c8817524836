#pragma once
// Copying and moving files with progress, in place of CopyFileEx and MoveFileWithProgress.
// Paths may be in Windows form (translated through TDriveTable::Current()) or host paths.
// Names with quotes, blanks, leading dashes or any letters go through as they are.
//
// A copy is written to a hidden temporary file beside the target and renamed over it only
// when complete, so a cancelled or failed copy leaves neither a partial file nor a damaged
// older target. It keeps the source's permissions and modification time. A move renames;
// across file systems it copies (flushed to the disk) and then deletes the source; when the
// source cannot be deleted the move fails, and the copy is removed again unless it replaced
// an older target (then the file is kept twice rather than lost).
//
// Each call returns false on failure and leaves the code in LastSystemError()
// (SystemErrors.h); a cancelled transfer fails with errRequestAborted.
// Thread rules: any thread; progress is called on the calling thread.

#include <QString>

#include <cstdint>
#include <functional>

// Called before the first byte and after every block: total size and bytes written so far;
// returning false cancels the transfer.
using TCopyProgress = std::function<bool(int64_t totalSize, int64_t transferred)>;

enum class TCopyMode { cmOverwrite, cmFailIfExists };

enum TMoveFlags : uint32_t {
    mfReplaceExisting = 1,
    mfCopyAllowed = 2,
};

bool CopyFileWithProgress(const QString& source, const QString& target, TCopyMode mode,
                          const TCopyProgress& progress = {});
bool MoveFileWithProgress(const QString& source, const QString& target, uint32_t flags,
                          const TCopyProgress& progress = {});

// Deletes a file (not a folder) for good.
bool DeleteHostFile(const QString& path);

// The host path of a Windows-form or host path; sets the last error and returns empty when the
// drive or share is unknown.
QString HostPathOrError(const QString& path);
