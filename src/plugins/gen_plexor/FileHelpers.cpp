/*
 * Wraps the system's file calls for packed names, which are turned into local paths before the
 * call; failure comes back as a closed handle, false or a marker value. Two larger steps serve the
 * rewriting of files: CopyFileRange moves bytes between open handles, and ReplaceWithTempFile puts
 * a finished copy in place of its original.
 */
#include "FileHelpers.h"

#include "PackedFileName.h"
#include "WriteSteps.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray LocalName(const QByteArray& Name)
{
    return QFile::encodeName(UnpackFileName(Name));
}

bool Stat(const QByteArray& Name, struct stat& info)
{
    return ::stat(LocalName(Name).constData(), &info) == 0;
}

} // namespace

TFileHandle OpenRead(const QByteArray& Name)
{
    // Every read opens its file here: a name packed as UTF-8 is the system's own form of the
    // path where the system names files in UTF-8, with no text made in between.
    static const bool systemNamesInUtf8 = QFile::encodeName(QStringLiteral("\u00E9")) == QByteArrayView("\xC3\xA9");
    // Skips a two-byte prefix and passes the bytes behind it as the path.
    if (systemNamesInUtf8 && IsPackedUtf8(Name))
        return TFileHandle::OfLocalPath(Name.constData() + 2, TFileHandle::fmRead); // ends with a zero
    return TFileHandle(UnpackFileName(Name), TFileHandle::fmRead);
}

TFileHandle OpenReadWrite(const QByteArray& Name)
{
    return TFileHandle(UnpackFileName(Name), TFileHandle::fmReadWrite);
}

TFileHandle CreateFileRW(const QByteArray& Name)
{
    return TFileHandle(UnpackFileName(Name), TFileHandle::fmCreate);
}

bool FileExistsP(const QByteArray& Name)
{
    struct stat info;
    return Stat(Name, info) && S_ISREG(info.st_mode);
}

uint32_t GetAttrP(const QByteArray& Name)
{
    struct stat info;
    if (!Stat(Name, info))
        return InvalidAttributes;
    // Drops the file type and keeps the mode bits, the same ones SetAttrP writes.
    return uint32_t(info.st_mode & 07777);
}

bool SetAttrP(const QByteArray& Name, uint32_t Attributes)
{
    return ::chmod(LocalName(Name).constData(), mode_t(Attributes & 07777)) == 0;
}

bool MoveFileP(const QByteArray& Old, const QByteArray& New)
{
    WriteSteps::Announce();
    return ::rename(LocalName(Old).constData(), LocalName(New).constData()) == 0;
}

bool DeleteFileP(const QByteArray& Name)
{
    return ::unlink(LocalName(Name).constData()) == 0;
}

TFileTimes GetFileTimesP(const QByteArray& Name)
{
    TFileTimes times;
    struct stat info;
    if (!Stat(Name, info))
        return times;
    times.Access = info.st_atim;
    times.Write = info.st_mtim;
    times.Valid = true;
    return times;
}

bool SetFileTimesP(const QByteArray& Name, const TFileTimes& Times)
{
    if (!Times.Valid)
        return false;
    // utimensat takes the access time first and the modification time second.
    const timespec both[2] = {Times.Access, Times.Write};
    return ::utimensat(AT_FDCWD, LocalName(Name).constData(), both, 0) == 0;
}

bool CopyFileRange(const TFileHandle& From, int64_t Offset, int64_t Length, TFileHandle& To, int64_t At)
{
    constexpr int64_t Chunk = 1 << 20;
    // Holds 1 byte to 1 MiB: a range of 2.5 MiB moves in steps of 1, 1 and 0.5 MiB.
    QByteArray buffer(qsizetype(std::min(Chunk, std::max<int64_t>(Length, 1))), Qt::Uninitialized);
    while (Length > 0) {
        const int64_t want = std::min<int64_t>(Length, buffer.size());
        const int64_t got = From.ReadInto(Offset, buffer.data(), want);
        // A source that ends before Length bytes counts as failure, not as a shorter copy.
        if (got != want || !To.Write(At, QByteArrayView(buffer.constData(), qsizetype(got))))
            return false;
        Offset += got;
        At += got;
        Length -= got;
    }
    return true;
}

QByteArray TempCopyName(const QByteArray& Name)
{
    return Name + '~';
}

bool ReplaceWithTempFile(const QByteArray& Name)
{
    const QByteArray copy = TempCopyName(Name);
    {
        TFileHandle file = OpenReadWrite(copy);
        // Flushed before the rename, so that the name does not move to bytes still waiting to be
        // written.
        if (!file || !file.Flush())
            return false;
    }
    const uint32_t attributes = GetAttrP(Name);
    // The rename brings the copy's own mode along, so the original's is set on it first; a failure
    // here does not stop the move.
    if (attributes != InvalidAttributes)
        SetAttrP(copy, attributes);
    const bool moved = MoveFileP(copy, Name);
    // A successful rename leaves nothing under the copy's name, so this cleans up after a failed
    // one.
    if (FileExistsP(copy))
        DeleteFileP(copy);
    return moved;
}
