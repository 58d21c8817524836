#include "FileHead.h"

#include "FileHelpers.h"

bool ReplaceFileHead(const QByteArray& Name, int64_t OldHeadSize, QByteArrayView Head)
{
    if (OldHeadSize == Head.size()) {
        TFileHandle file = OpenReadWrite(Name);
        return file && file.Size() >= OldHeadSize && file.Write(0, Head);
    }
    TFileHandle file = OpenRead(Name);
    if (!file || file.Size() < OldHeadSize)
        return false;
    const QByteArray copyName = TempCopyName(Name);
    bool copied = false;
    {
        TFileHandle copy = CreateFileRW(copyName);
        if (!copy)
            return false;
        copied = copy.Write(0, Head) && CopyFileRange(file, OldHeadSize, file.Size() - OldHeadSize, copy, Head.size());
    }
    file.Close();
    if (!copied) {
        DeleteFileP(copyName);
        return false;
    }
    return ReplaceWithTempFile(Name);
}
