/*
 * Swaps the leading bytes of a file, directly when the length stays the same and through a full
 * copy otherwise.
 */
#include "FileHead.h"

#include "CopyRewrite.h"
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
    const int64_t rest = file.Size() - OldHeadSize;
    return RewriteThroughCopy(Name, [&](TFileHandle& Copy) {
        const bool filled = Copy.Write(0, Head) && CopyFileRange(file, OldHeadSize, rest, Copy, Head.size());
        // Nothing more is read from the old file, so it closes before the copy takes its name.
        file.Close();
        return filled;
    });
}
