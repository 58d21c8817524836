#include "FlacMetadata.h"

#include "ByteView.h"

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
    const QByteArray head = File.Read(At, HeadRead);
    if (!head.startsWith("fLaC"))
        return meta;
    meta.IsFlac = true;
    const int64_t fileSize = File.Size();
    int64_t position = At + 4;
    meta.AudioStart = position;
    while (position + FlacBlockHeaderSize <= fileSize) {
        const int64_t inHead = position - At;
        const QByteArray header = inHead + FlacBlockHeaderSize <= head.size()
            ? head.mid(inHead, FlacBlockHeaderSize)
            : File.Read(position, FlacBlockHeaderSize);
        const TByteView view(header);
        TFlacBlock block;
        block.Position = position;
        block.Last = (view.U8(0) & 0x80) != 0;
        block.Type = view.U8(0) & 0x7F;
        block.Size = view.U24BE(1);
        if (block.End() > fileSize)
            break;
        meta.Blocks.append(block);
        position = block.End();
        meta.AudioStart = position;
        if (block.Last) {
            meta.Complete = true;
            break;
        }
    }
    return meta;
}
