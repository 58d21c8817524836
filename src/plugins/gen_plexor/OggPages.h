#pragma once
// Ogg pages: the 27-byte page header, its segment table and body, the page checksum, and the
// splitting of packets into pages.
//
//   offset length content
//   0      4      "OggS"
//   4      1      version 0
//   5      1      flags: 1 continued packet, 2 first page, 4 last page
//   6      8      granule position (little-endian)
//   14     4      stream serial number
//   18     4      page sequence number
//   22     4      CRC-32 of the page with this field zero (polynomial 04C11DB7, not reflected)
//   26     1      segment count n
//   27     n      lacing values; a packet ends at the first value below 255
//
// Thread rules: pure functions, safe from any thread.

#include "ByteView.h"
#include "FileHandle.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>

constexpr int OggHeaderSize = 27;
constexpr uint8_t OggFlagContinued = 1;

struct TOggPage {
    int64_t Position = 0;
    uint8_t Flags = 0;
    uint64_t Granule = 0;
    uint32_t Serial = 0;
    uint32_t Sequence = 0;
    QByteArray Lacing;       // the segment table
    int64_t BodySize = 0;    // sum of the lacing values

    int64_t HeaderSize() const { return OggHeaderSize + Lacing.size(); }
    int64_t End() const { return Position + HeaderSize() + BodySize; }
    // True when the page's last segment ends a packet.
    bool EndsPacket() const { return !Lacing.isEmpty() && uint8_t(Lacing.back()) < 255; }
};

// The page whose header stands at At; nothing when there is none or its body runs past the end
// of the file.
std::optional<TOggPage> ReadOggPage(const TFileHandle& File, int64_t At);

uint32_t OggCrc32(QByteArrayView Bytes);

// A whole page, checksum included.
QByteArray BuildOggPage(uint8_t Flags, uint64_t Granule, uint32_t Serial, uint32_t Sequence,
                        const QByteArray& Lacing, QByteArrayView Body);

// The page bytes with a new sequence number and its checksum recomputed.
void RenumberOggPage(QByteArray& Page, uint32_t Sequence);

// The lacing values of one packet of Size bytes: 255 as often as it fills, then the rest.
QByteArray OggLacing(qsizetype Size);
