#pragma once
// Big-endian bit fields of a header held in bytes, for the readers whose headers are packed
// across byte borders (AAC, DTS). Positions count from the first bit of the block, most
// significant bit first; a field past the end throws EByteRange like every byte read.
//
// Thread rules: a value over bytes that outlive it.

#include "ByteView.h"

class TBitReader {
public:
    explicit TBitReader(const TByteView& Bytes) : FBytes(Bytes) {}

    // The Count bits (at most 32) that start at bit At.
    uint32_t Bits(int64_t At, int Count) const
    {
        uint32_t value = 0;
        for (int64_t i = At; i < At + Count; ++i)
            value = value << 1 | ((FBytes.U8(qsizetype(i / 8)) >> (7 - i % 8)) & 1);
        return value;
    }

private:
    TByteView FBytes;
};
