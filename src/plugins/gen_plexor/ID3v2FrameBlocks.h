#pragma once
// The data blocks of a tag's frames, kept from one read for the next: every read of a file
// makes a block for each frame it keeps, and the frames of the next file take blocks of much
// the same sizes. A block goes back only when no copy of its frame holds it, so what a caller
// keeps of the frames before stays as it was.
//
// Thread rules: one object per tag object.

#include "ID3v2Frame.h"

#include <QList>
#include <vector>

class TID3v2FrameBlocks {
public:
    // The blocks of Frames that nothing else holds, kept for later frames (up to a count of
    // them, and small ones only); the frames lose their data.
    void Keep(QList<TID3v2Frame>& Frames);
    // Block kept as those of Keep are (and then left null), or left as it is.
    void Keep(QByteArray& Block);
    // Bytes in a block of their own: a kept one that holds them, else a new one.
    QByteArray Copy(QByteArrayView Bytes);
    // Copy(Bytes) into Target: into the block Target holds where no copy of it holds it too
    // and it fits Bytes without much room to spare, else Target's block is kept and Target
    // takes Copy(Bytes).
    void CopyInto(QByteArray& Target, QByteArrayView Bytes);

private:
    std::vector<QByteArray> FBlocks;
};
