/*
 * Takes the four header bytes of an MPEG audio frame apart and derives rates, frame length and the
 * place of a VBR header from them. IsValidMPEGHeader comes before DecodeMPEGHeader, which checks
 * neither sync nor reserved values. The remaining functions work on the decoded fields alone.
 */
#include "MPEGFrameHeader.h"

namespace {

// kbit/s by bit-rate index 0 to 15 (0 free format, 15 not allowed).
constexpr uint16_t BitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}, // MPEG 1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},    // MPEG 1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},     // MPEG 1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},    // MPEG 2 and 2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},         // MPEG 2 and 2.5 Layers II, III
};

// Rows follow VersionID, columns SampleRateIndex; a 0 makes MPEGFrameLength return 0.
constexpr uint32_t SampleRates[4][3] = {
    {11025, 12000, 8000},  // MPEG 2.5
    {0, 0, 0},             // reserved
    {22050, 24000, 16000}, // MPEG 2
    {44100, 48000, 32000}, // MPEG 1
};

} // namespace

bool IsValidMPEGHeader(const TByteView& Bytes, qsizetype Offset)
{
    if (!Bytes.Has(Offset, 4))
        return false;
    const uint8_t b1 = Bytes.U8(Offset + 1), b2 = Bytes.U8(Offset + 2), b3 = Bytes.U8(Offset + 3);
    const uint8_t version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3, bitRate = b2 >> 4, sampleRate = (b2 >> 2) & 3;
    // FF FB 90 00 passes: version 3, layer 1, bit-rate index 9, sample-rate index 0, emphasis 0.
    return Bytes.U8(Offset) == 0xFF && (b1 & 0xE0) == 0xE0 && version != 1 && layer != 0 && bitRate != 0
        && bitRate != 15 && sampleRate != 3 && (b3 & 3) != 2;
}

TMPEGFrameHeader DecodeMPEGHeader(const TByteView& Bytes, qsizetype Offset)
{
    TMPEGFrameHeader header;
    const uint8_t b1 = Bytes.U8(Offset + 1), b2 = Bytes.U8(Offset + 2), b3 = Bytes.U8(Offset + 3);
    header.VersionID = (b1 >> 3) & 3;
    header.LayerID = (b1 >> 1) & 3;
    header.BitRateIndex = b2 >> 4;
    header.SampleRateIndex = (b2 >> 2) & 3;
    header.PaddingBit = (b2 >> 1) & 1;
    header.ModeID = b3 >> 6;
    // Comes last because it reads the fields set above. The tables allow at most 2881 bytes (Layer
    // II, 160 kbit/s, 8000 Hz, padded), so 16 bits are enough.
    header.FrameSize = uint16_t(MPEGFrameLength(header));
    return header;
}

uint32_t MPEGBitRate(const TMPEGFrameHeader& Header)
{
    if (Header.VersionID == 1 || Header.LayerID == 0 || Header.BitRateIndex > 15)
        return 0;
    const int layerRow = 3 - Header.LayerID; // Layer I, II, III -> 0, 1, 2
    // MPEG 1 has a row for each layer, Layer III landing on 3 - 1 = 2; in the other versions
    // Layers II and III share row 4.
    const int row = Header.VersionID == MPEGVersion1 ? layerRow : (Header.LayerID == MPEGLayerI ? 3 : 4);
    return BitRates[row][Header.BitRateIndex];
}

uint32_t MPEGSampleRate(const TMPEGFrameHeader& Header)
{
    return Header.SampleRateIndex < 3 && Header.VersionID < 4 ? SampleRates[Header.VersionID][Header.SampleRateIndex] : 0;
}

uint32_t MPEGCoefficient(const TMPEGFrameHeader& Header)
{
    if (Header.LayerID == MPEGLayerI)
        return Header.VersionID == MPEGVersion1 ? 48 : 24;
    if (Header.LayerID == MPEGLayerII)
        return 144;
    // Layer III frames carry 144 * 8 = 1152 samples in MPEG 1 and half of that, 576, in the later
    // versions.
    return Header.VersionID == MPEGVersion1 ? 144 : 72;
}

uint32_t MPEGPadding(const TMPEGFrameHeader& Header)
{
    if (!Header.PaddingBit)
        return 0;
    return Header.LayerID == MPEGLayerI ? 4 : 1;
}

uint32_t MPEGFrameLength(const TMPEGFrameHeader& Header)
{
    const uint64_t sampleRate = MPEGSampleRate(Header);
    if (sampleRate == 0)
        return 0;
    const uint64_t bitRate = uint64_t(MPEGBitRate(Header)) * 1000;
    // Layer I frames are counted in four-byte slots, so the division is made per slot.
    if (Header.LayerID == MPEGLayerI)
        return uint32_t((MPEGCoefficient(Header) / 4 * bitRate / sampleRate) * 4 + MPEGPadding(Header));
    return uint32_t(MPEGCoefficient(Header) * bitRate / sampleRate + MPEGPadding(Header));
}

// The four header bytes plus the side information of Layer III: 32 or 17 bytes in MPEG 1, 17 or 9
// otherwise, the smaller for mono.
int MPEGVBROffset(const TMPEGFrameHeader& Header)
{
    const bool mono = Header.ModeID == MPEGModeMono;
    if (Header.VersionID == MPEGVersion1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

QString MPEGChannelModeText(uint8_t ModeID)
{
    // Literals, which every read's copy takes without a heap block or a count of users.
    switch (ModeID & 3) {
    case 0: return QStringLiteral("Stereo");
    case 1: return QStringLiteral("Joint Stereo");
    case 2: return QStringLiteral("Dual Channel");
    default: return QStringLiteral("Mono");
    }
}
