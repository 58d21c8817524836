#include "FlacMetadata.h"

#include "ByteView.h"

int TFlacMetadata::IndexOf(uint8_t Type) const
{
    for (int i = 0; i < Blocks.size(); ++i)
        if (Blocks[i].Type == Type)
            return i;
    return -1;
}

TFlacMetadata ReadFlacMetadata(const TFileHandle& File, int64_t At)
{
    TFlacMetadata meta;
    meta.Start = At;
    if (File.Read(At, 4) != "fLaC")
        return meta;
    meta.IsFlac = true;
    const int64_t fileSize = File.Size();
    int64_t position = At + 4;
    meta.AudioStart = position;
    while (position + FlacBlockHeaderSize <= fileSize) {
        const QByteArray header = File.Read(position, FlacBlockHeaderSize);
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
