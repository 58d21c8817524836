#pragma once
// The metadata blocks at the start of a FLAC stream ("fLaC", after an ID3v2 tag when there is
// one). Each block has a 4-byte header: bit 7 of byte 0 marks the last block, bits 6-0 give
// the type (0 STREAMINFO, 4 VORBIS_COMMENT, 6 PICTURE), bytes 1-3 the body size, big-endian.
//
// Thread rules: pure functions on an open file, safe from any thread.

#include "FileHandle.h"

#include <QList>
#include <cstdint>

constexpr uint8_t FlacStreamInfo = 0;
constexpr uint8_t FlacVorbisComment = 4;
constexpr uint8_t FlacPicture = 6;
constexpr int FlacBlockHeaderSize = 4;
constexpr uint32_t FlacMaxBlockSize = 0xFFFFFF;

struct TFlacBlock {
    int64_t Position = 0;   // of the block header
    uint8_t Type = 0;
    bool Last = false;
    uint32_t Size = 0;      // of the body
    int64_t End() const { return Position + FlacBlockHeaderSize + Size; }
};

struct TFlacMetadata {
    bool IsFlac = false;     // "fLaC" stands at Start
    int64_t Start = 0;       // of "fLaC"
    QList<TFlacBlock> Blocks;
    // Position after the last block read: the audio frames when the walk ended at the block
    // marked last.
    int64_t AudioStart = 0;
    bool Complete = false;   // the walk ended at the block marked last


    int IndexOf(uint8_t Type) const;
};

// Walks the blocks from At until the block marked last or the end of the file; a block whose
// body runs past the end of the file ends the walk before it.
TFlacMetadata ReadFlacMetadata(const TFileHandle& File, int64_t At);
