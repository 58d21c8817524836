// The information chunks and header of a TwinVQ file, with the APE tag the reader loads too.
#include "AudioFile.h"
#include "PlexorFuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile file(Data, Size);
    if (!file.IsOpen())
        return 0;
    std::unique_ptr<TAudioFile> audio = CreateAudioFile(afTwinVQ);
    ReadAudioFile(*audio, file.Name());
    for (TTagKind kind : {tkTwinVQ, tkAPE})
        for (int field = 0; field < TagFieldCount; ++field)
            TagOf(*audio, kind)->GetField(TTagField(field));
    return 0;
}
