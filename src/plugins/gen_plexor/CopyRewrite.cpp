/*
 * Runs the caller's fill step on a temporary copy and counts an exception from it as failure.
 */
#include "CopyRewrite.h"

#include "FileHelpers.h"

bool RewriteThroughCopy(const QByteArray& Name, const std::function<bool(TFileHandle& Copy)>& Fill)
{
    const QByteArray copyName = TempCopyName(Name);
    bool filled = false;
    {
        // Closed at the end of this block, before the copy is deleted or moved.
        TFileHandle copy = CreateFileRW(copyName);
        if (!copy)
            return false;
        try {
            filled = Fill(copy);
        } catch (...) {
            filled = false;
        }
    }
    if (!filled) {
        DeleteFileP(copyName);
        return false;
    }
    return ReplaceWithTempFile(Name);
}
