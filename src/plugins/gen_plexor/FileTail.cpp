/*
 * Chooses between a cut, a single write and a rebuilt copy by comparing the old tail's length with
 * the new one's.
 */
#include "FileTail.h"

#include "FileHelpers.h"

namespace {

bool ReplaceThroughCopy(const QByteArray& Name, TFileHandle& file, int64_t KeepBytes, QByteArrayView Tail)
{
    const QByteArray copyName = TempCopyName(Name);
    bool copied = false;
    {
        // Confined to this block because ReplaceWithTempFile expects a closed copy.
        TFileHandle copy = CreateFileRW(copyName);
        if (!copy)
            return false;
        copied = CopyFileRange(file, 0, KeepBytes, copy, 0) && copy.Write(KeepBytes, Tail);
    }
    file.Close();
    if (!copied) {
        DeleteFileP(copyName);
        return false;
    }
    return ReplaceWithTempFile(Name);
}

} // namespace

bool ReplaceFileTail(const QByteArray& Name, int64_t KeepBytes, QByteArrayView Tail)
{
    TFileHandle file = OpenReadWrite(Name);
    if (!file)
        return false;
    const int64_t size = file.Size();
    if (KeepBytes < 0 || KeepBytes > size)
        return false;
    const int64_t oldTail = size - KeepBytes;
    if (Tail.isEmpty())
        return oldTail == 0 || file.Truncate(KeepBytes);
    // With 128 old tail bytes, a 128-byte Tail is written over them, while 200 bytes go through
    // the copy; with no old tail, Tail is appended.
    if (oldTail == 0 || oldTail == Tail.size())
        return file.Write(KeepBytes, Tail);
    return ReplaceThroughCopy(Name, file, KeepBytes, Tail);
}
