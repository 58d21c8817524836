#pragma once
// Reads the frames of an ID3v2 tag of version 2, 3 or 4 from the bytes after its header.
//
//   version 2: ID (3) size (24-bit big-endian) data
//   version 3: ID (4) size (32-bit big-endian) flags (2) data
//   version 4: ID (4) size (synch-safe) flags (2) data
//
// The frames come back in the form the tag object writes (version 3): version 2 names become
// their 4-character names ("TT2" -> "TIT2", "PIC" -> "APIC" with its picture format turned into a
// MIME type), a version 2 frame without such a name gets "X" in front ("CRM" -> "XCRM");
// unsynchronisation is undone; version 4 data-length indicators are dropped. An
// extended header is skipped. Reading stops quietly at the first frame header that does not
// fit (or at padding); what was read stays.
//
// Thread rules: pure function, safe from any thread.

#include "ByteView.h"
#include "ID3v2Frame.h"
#include "ID3v2FrameBlocks.h"

#include <QList>

QList<TID3v2Frame> ReadID3v2Frames(const TByteView& Body, uint8_t Version, uint8_t HeaderFlags);

// One frame as ReadID3v2Frames makes it from its stored ID (3 or 4 characters), the flags of
// its header (version 3 and 4) and its data (may throw EByteRange for data too short for what
// its flags announce); the data goes into a block of Blocks where it is given.
TID3v2Frame ID3v2FrameOf(QByteArrayView ID, const TByteView& Data, uint16_t Flags, uint8_t Version,
                         uint8_t HeaderFlags, TID3v2FrameBlocks* Blocks = nullptr);
// ID3v2FrameOf into Frame, in place of what it held: its data block is written over where no
// copy of it holds it too (TID3v2FrameBlocks::CopyInto). Frame may be half written when this
// throws.
void ID3v2FrameInto(TID3v2Frame& Frame, QByteArrayView ID, const TByteView& Data, uint16_t Flags,
                    uint8_t Version, uint8_t HeaderFlags, TID3v2FrameBlocks* Blocks = nullptr);

// Where the frames of Body begin: after the extended header, if the tag has one (may throw
// EByteRange when the extended header's size does not fit).
qsizetype ID3v2FramesStart(const TByteView& Body, uint8_t Version, uint8_t HeaderFlags);

// A byte that can begin a frame ID; anything else is padding or the end of the frames.
inline bool StartsFrameID(uint8_t Byte)
{
    return Byte >= 'A' && Byte <= 'Z';
}
