#pragma once
// The four-byte header of an MPEG audio frame and the tables behind it.
//
//   byte 0: 0xFF                  byte 1: 111 VV LL P  (version, layer, protection)
//   byte 2: BBBB SS P x           (bit-rate index, sample-rate index, padding)
//   byte 3: MM xx x x EE          (channel mode, ..., emphasis)
//
// Version: 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1. Layer: 1 III, 2 II, 3 I.
// Thread rules: constant tables, safe from any thread.

#include "ByteView.h"

#include <QString>
#include <cstdint>

struct TMPEGFrameHeader {
    bool Found = false;
    int32_t Position = 0;
    uint16_t FrameSize = 0;
    uint8_t VersionID = 0;
    uint8_t LayerID = 0;
    uint16_t BitRateIndex = 0;
    uint16_t SampleRateIndex = 0;
    uint8_t PaddingBit = 0;
    uint8_t ModeID = 0;
};

constexpr uint8_t MPEGVersion25 = 0, MPEGVersion2 = 2, MPEGVersion1 = 3;
constexpr uint8_t MPEGLayerIII = 1, MPEGLayerII = 2, MPEGLayerI = 3;
constexpr uint8_t MPEGModeMono = 3;

// True when the four bytes at Offset form a header the reader accepts: sync, a known version
// and layer, a bit rate other than free format, a known sample rate and emphasis.
bool IsValidMPEGHeader(const TByteView& Bytes, qsizetype Offset);

// The fields of the header at Offset (Found and Position are left to the caller).
TMPEGFrameHeader DecodeMPEGHeader(const TByteView& Bytes, qsizetype Offset);

uint32_t MPEGBitRate(const TMPEGFrameHeader& Header);      // kbit/s
uint32_t MPEGSampleRate(const TMPEGFrameHeader& Header);   // Hz
// Bytes of a frame per kbit/s per kHz; times 8 it is the number of samples of a frame.
uint32_t MPEGCoefficient(const TMPEGFrameHeader& Header);
// The padding of the frame in bytes: 4 for Layer I, 1 for the others, 0 without the bit.
uint32_t MPEGPadding(const TMPEGFrameHeader& Header);
// Length of the frame in bytes (0 when the header names no rate).
uint32_t MPEGFrameLength(const TMPEGFrameHeader& Header);
// Where a Xing or VBRI header stands, counted from the frame start.
int MPEGVBROffset(const TMPEGFrameHeader& Header);
QString MPEGChannelModeText(uint8_t ModeID);
