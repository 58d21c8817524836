#pragma once
// The file calls of the plug-in. Each takes a packed file name (PackedFileName.h) and returns
// the system's result (a closed handle, false) without raising anything.
//
// Thread rules: safe from any thread; two threads never work on the same file.

#include "FileHandle.h"

#include <QByteArray>
#include <cstdint>
#include <ctime>

// An existing regular file for reading; others may read and write it meanwhile.
TFileHandle OpenRead(const QByteArray& Name);
// An existing regular file for reading and writing.
TFileHandle OpenReadWrite(const QByteArray& Name);
// Always creates (or empties) the file, for reading and writing.
TFileHandle CreateFileRW(const QByteArray& Name);

// True for an existing file that is not a folder.
bool FileExistsP(const QByteArray& Name);

// The file's permission bits, or InvalidAttributes when it does not exist. These stand in for
// the attributes of the system the plug-in was designed for; the read-only state is the
// missing owner write bit.
constexpr uint32_t InvalidAttributes = 0xFFFFFFFFu;
uint32_t GetAttrP(const QByteArray& Name);
bool SetAttrP(const QByteArray& Name, uint32_t Attributes);

// Moves Old over New, replacing it in one step.
bool MoveFileP(const QByteArray& Old, const QByteArray& New);
bool DeleteFileP(const QByteArray& Name);

// Last-access and last-write times of a file (creation times cannot be set here).
struct TFileTimes {
    timespec Access{};
    timespec Write{};
    bool Valid = false;
};
TFileTimes GetFileTimesP(const QByteArray& Name);
bool SetFileTimesP(const QByteArray& Name, const TFileTimes& Times);

// Appends Length bytes of From, starting at Offset, to the end of To; false when From holds
// fewer bytes or a write fails.
bool CopyFileRange(const TFileHandle& From, int64_t Offset, int64_t Length, TFileHandle& To, int64_t At);

// Name + "~": where a tag writer builds the new copy of a file.
QByteArray TempCopyName(const QByteArray& Name);

// The copy Name + "~" is complete and closed: give it the permission bits of Name and move it
// over Name; a copy left behind is deleted. The result is the result of the move. The copy is
// flushed to disk first, so a stop at any point leaves the old file or the new one.
bool ReplaceWithTempFile(const QByteArray& Name);
