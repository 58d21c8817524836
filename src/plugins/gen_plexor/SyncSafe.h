#pragma once
// Synch-safe integers of ID3v2: four bytes of seven bits each, most significant first, so that
// no byte of a size can look like the start of an MPEG frame (0xFF). Tag sizes are synch-safe in
// every version; frame sizes from version 4 on.

#include "ByteView.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

// The 28-bit value at offset, or nothing when a byte has its top bit set (a broken size).
std::optional<uint32_t> DecodeSyncSafe(const TByteView& bytes, qsizetype offset);

// Four bytes for a value below 2^28 (higher bits are dropped).
QByteArray EncodeSyncSafe(uint32_t value);
