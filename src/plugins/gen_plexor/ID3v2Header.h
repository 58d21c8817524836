#pragma once
// The 10-byte ID3v2 header at the start of a file:
//
//   offset length content
//   0      3      "ID3"
//   3      1      major version (2, 3 or 4)
//   4      1      revision
//   5      1      flags: 0x80 unsynchronised, 0x40 extended header, 0x10 footer (version 4)
//   6      4      size of everything after the header (without a footer), synch-safe
//
// Thread rules: pure functions, safe from any thread.

#include "FileHandle.h"

#include <QByteArray>
#include <cstdint>

struct TID3v2Header {
    bool HasID3 = false;    // the file begins with "ID3"
    uint8_t Version = 0;
    uint8_t Flags = 0;
    // Bytes the tag occupies, header and footer included; 0 when there is no tag, its size is
    // not synch-safe or the file is shorter than the tag claims.
    uint32_t Size = 0;
};

constexpr uint8_t ID3v2FlagUnsynchronised = 0x80;
constexpr uint8_t ID3v2FlagExtendedHeader = 0x40;
constexpr uint8_t ID3v2FlagFooter = 0x10;
constexpr int ID3v2HeaderSize = 10;

TID3v2Header ReadID3v2Header(const TFileHandle& File);

// The size of the ID3v2 tag at the start of the named file, 0 when there is none.
uint32_t ID3v2SizeOf(const QByteArray& Name);
