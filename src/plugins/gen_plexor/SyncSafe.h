#pragma once
// Synch-safe integers of ID3v2: four bytes of seven bits each, most significant first, so that
// no byte of a size can look like the start of an MPEG frame (0xFF). Tag sizes are synch-safe in
// every version; frame sizes from version 4 on.

#include "ByteView.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

// The 28-bit value at offset, or nothing when a byte has its top bit set (a broken size).
// In line: every frame of a version 4 tag has its size in this form.
inline std::optional<uint32_t> DecodeSyncSafe(const TByteView& bytes, qsizetype offset)
{
    // The four bytes checked once, then taken as one number.
    const TByteView four = bytes.Slice(offset, 4);
    const auto* b = reinterpret_cast<const uint8_t*>(four.Data());
    if ((b[0] | b[1] | b[2] | b[3]) & 0x80)
        return std::nullopt;
    return uint32_t(b[0]) << 21 | uint32_t(b[1]) << 14 | uint32_t(b[2]) << 7 | b[3];
}

// Four bytes for a value below 2^28 (higher bits are dropped).
QByteArray EncodeSyncSafe(uint32_t value);
