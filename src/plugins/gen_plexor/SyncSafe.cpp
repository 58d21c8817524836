#include "SyncSafe.h"

std::optional<uint32_t> DecodeSyncSafe(const TByteView& bytes, qsizetype offset)
{
    // The four bytes checked once, then taken as one number: every frame of a version 4 tag
    // has its size in this form.
    const TByteView four = bytes.Slice(offset, 4);
    const auto* b = reinterpret_cast<const uint8_t*>(four.Data());
    if ((b[0] | b[1] | b[2] | b[3]) & 0x80)
        return std::nullopt;
    return uint32_t(b[0]) << 21 | uint32_t(b[1]) << 14 | uint32_t(b[2]) << 7 | b[3];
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
