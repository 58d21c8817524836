#include "SyncSafe.h"

std::optional<uint32_t> DecodeSyncSafe(const TByteView& bytes, qsizetype offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = bytes.U8(offset + i);
        if (b & 0x80)
            return std::nullopt;
        value = value << 7 | b;
    }
    return value;
}

QByteArray EncodeSyncSafe(uint32_t value)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = char(value & 0x7F);
        value >>= 7;
    }
    return out;
}
