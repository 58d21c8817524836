#pragma once
// The codes that name audio formats, tag kinds and tag fields across the plug-in. Their
// numbers are fixed: the tag kind is also the slot of a tag object inside an audio file, and
// sets of kinds are 16-bit masks with bit k for kind k.

#include <cstdint>

enum TAudioFormat : uint8_t {
    afWav, afWAVPack, afMonkey, afOGG, afAC3, afAAC, afDTS, afTTA, afWMA, afOptimFrog,
    afFLAC, afTwinVQ, afCDATrack, afMPEG, afMPEGplus, afMP4, afUnknown
};
constexpr int AudioFormatCount = 17;

enum TTagKind : uint8_t {
    tkNone, tkID3v1, tkLyrics3, tkID3v2, tkAPE, tkVorbis, tkTwinVQ, tkWMA, tkExWMA, tkMp4
};
constexpr int TagSlotCount = 10;

using TTagKindSet = uint16_t;
constexpr TTagKindSet KindBit(TTagKind Kind) { return TTagKindSet(1u << Kind); }

enum TTagField : uint8_t {
    tfTrack, tfTitle, tfArtist, tfAlbum, tfYear, tfComment, tfGenre, tfComposer, tfEncoder,
    tfCopyright, tfURL, tfDescription, tfLanguage, tfLyrics, tfPerformer, tfImageLink,
    tfOrigFileName, tfRating, tfVersion, tfAlbumArtist, tfPublisher, tfBPM
};
constexpr int TagFieldCount = 22;

// A set of tag fields, bit f for field f (24 bits are used).
using TTagFieldSet = uint32_t;
constexpr TTagFieldSet FieldBit(TTagField Field) { return TTagFieldSet(1u << Field); }
constexpr TTagFieldSet AllTagFields = (1u << TagFieldCount) - 1;
