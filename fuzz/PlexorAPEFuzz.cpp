// The APE tag at the end of a file, in front of the ID3v1 and Lyrics3 block, with the readers
// of the formats that carry it alone or first (WavPack, Monkey's Audio).
#include "AudioFile.h"
#include "PlexorFuzzFile.h"
#include "TagAPE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile file(Data, Size);
    if (!file.IsOpen())
        return 0;
    TTagAPE tag;
    tag.ReadFromFile(file.Name());
    for (int field = 0; field < TagFieldCount; ++field)
        tag.GetField(TTagField(field));
    tag.GetItem("CUESHEET");
    tag.BuildTag();
    for (TAudioFormat format : {afWAVPack, afMonkey}) {
        std::unique_ptr<TAudioFile> audio = CreateAudioFile(format);
        ReadAudioFile(*audio, file.Name());
    }
    return 0;
}
