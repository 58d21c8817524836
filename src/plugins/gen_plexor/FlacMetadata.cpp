/*
 * Hops from block header to block header, noting where each body lies without interpreting it.
 */
#include "FlacMetadata.h"

#include "ByteView.h"

// With several blocks of one Type the first wins; -1 when there is none.
int TFlacMetadata::IndexOf(uint8_t Type) const
{
    for (int i = 0; i < Blocks.size(); ++i)
        if (Blocks[i].Type == Type)
            return i;
    return -1;
}

namespace {

// The block headers usually lie in the first kilobytes: one read serves them.
constexpr int64_t HeadRead = 8192;

} // namespace

TFlacMetadata ReadFlacMetadata(const TFileHandle& File, int64_t At)
{
    TFlacMetadata meta;
    meta.Start = At;
    // Seen in the file's kept head, where the block headers nearly always lie, not copied.
    QByteArray headScratch;
    const TByteView head = File.ReadView(At, HeadRead, headScratch);
    if (!head.Matches(0, "fLaC"))
        return meta;
    meta.IsFlac = true;
    const int64_t fileSize = File.Size();
    int64_t position = At + 4;
    meta.AudioStart = position;
    while (position + FlacBlockHeaderSize <= fileSize) {
        // Offsets in head count from At. A header that crosses the end of head is read from the
        // file: at 8190 it needs bytes up to 8194.
        const int64_t inHead = position - At;
        QByteArray headerScratch;
        const TByteView view = inHead + FlacBlockHeaderSize <= head.Size()
            ? head.Slice(qsizetype(inHead), FlacBlockHeaderSize)
            : File.ReadView(position, FlacBlockHeaderSize, headerScratch);
        TFlacBlock block;
        block.Position = position;
        block.Last = (view.U8(0) & 0x80) != 0;
        block.Type = view.U8(0) & 0x7F;
        block.Size = view.U24BE(1);
        // Tested before the append, so AudioStart stays behind the last block that fits and
        // Complete stays false.
        if (block.End() > fileSize)
            break;
        meta.Blocks.append(block);
        // A block at 4 with a 34-byte body puts the next header at 42.
        position = block.End();
        meta.AudioStart = position;
        if (block.Last) {
            meta.Complete = true;
            break;
        }
    }
    return meta;
}
