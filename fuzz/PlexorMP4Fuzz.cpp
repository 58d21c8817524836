// MP4 files: the atom walk, the tag items below "moov/udta/meta/ilst" and the track
// measurements of the MP4 reader.
#include "AudioMP4.h"
#include "PlexorFuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile input(Data, Size);
    if (!input.IsOpen())
        return 0;
    auto audio = CreateAudioFile(afMP4);
    ReadMP4(input.Name(), *audio);
    for (int field = 0; field < TagFieldCount; ++field)
        TagOf(*audio, tkMp4)->GetField(TTagField(field));
    return 0;
}
