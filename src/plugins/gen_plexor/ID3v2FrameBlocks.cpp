#include "ID3v2FrameBlocks.h"

#include <algorithm>
#include <cstring>

namespace {

// Text frames take tens of bytes, comments and private data rarely more than a kilobyte;
// pictures and other large frames are not worth keeping.
constexpr qsizetype LargestKeptBlock = 2048;
constexpr size_t KeptBlocks = 32;
// New blocks have room for this much at least: then the last kept block holds nearly every
// frame, which takes it without a search.
constexpr qsizetype SmallestBlock = 256;

} // namespace

void TID3v2FrameBlocks::Keep(QList<TID3v2Frame>& Frames)
{
    // An empty list is left alone: a look at the frames of a list without a block of its own
    // would make it one.
    if (Frames.isEmpty())
        return;
    for (TID3v2Frame& frame : Frames) {
        if (FBlocks.size() >= KeptBlocks)
            return;
        Keep(frame.Data);
    }
}

void TID3v2FrameBlocks::Keep(QByteArray& Block)
{
    if (FBlocks.size() < KeptBlocks && Block.isDetached() && Block.capacity() > 0
        && Block.capacity() <= LargestKeptBlock)
        FBlocks.push_back(std::move(Block));
}

void TID3v2FrameBlocks::CopyInto(QByteArray& Target, QByteArrayView Bytes)
{
    const qsizetype room = Target.capacity();
    if (!Bytes.isEmpty() && room >= Bytes.size() && room <= std::max(LargestKeptBlock, 2 * Bytes.size())
        && Target.isDetached()) {
        // The frame written over mostly held a text of the same length.
        if (Target.size() != Bytes.size())
            Target.resize(Bytes.size());
        std::memcpy(Target.data(), Bytes.data(), size_t(Bytes.size()));
        return;
    }
    Keep(Target);
    Target = Copy(Bytes);
}

QByteArray TID3v2FrameBlocks::Copy(QByteArrayView Bytes)
{
    if (Bytes.isEmpty())
        return Bytes.toByteArray();
    for (size_t i = FBlocks.size(); i-- > 0;) {
        if (FBlocks[i].capacity() < Bytes.size())
            continue;
        QByteArray taken = std::move(FBlocks[i]);
        if (i + 1 != FBlocks.size())
            FBlocks[i] = std::move(FBlocks.back());
        FBlocks.pop_back();
        taken.resize(Bytes.size());
        std::memcpy(taken.data(), Bytes.data(), size_t(Bytes.size()));
        return taken;
    }
    if (Bytes.size() >= SmallestBlock)
        return Bytes.toByteArray();
    QByteArray made;
    made.reserve(SmallestBlock);
    made.append(Bytes);
    return made;
}
