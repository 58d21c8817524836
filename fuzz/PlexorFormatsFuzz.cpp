// The header readers of every audio format but MPEG, MP4 and ASF (their own targets walk
// those): the first input byte picks the format, the rest is the file. The tags that a reader
// loads are read too, so their sizes can be anything.
#include "AudioFile.h"
#include "PlexorFuzzFile.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static constexpr std::array<TAudioFormat, 13> Formats = {
        afWav, afWAVPack, afMonkey, afOGG, afAC3, afAAC, afDTS, afTTA, afOptimFrog,
        afFLAC, afTwinVQ, afCDATrack, afMPEGplus};
    if (Size == 0)
        return 0;
    const TFuzzFile file(Data + 1, Size - 1);
    if (!file.IsOpen())
        return 0;
    std::unique_ptr<TAudioFile> audio = CreateAudioFile(Formats[Data[0] % Formats.size()]);
    ReadAudioFile(*audio, file.Name());
    ChannelModeTextOf(*audio);
    return 0;
}
