// The MPEG reader: the tags it loads, the window-by-window search for the first frame and the
// VBR headers.
#include "AudioFile.h"
#include "PlexorFuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile file(Data, Size);
    if (!file.IsOpen())
        return 0;
    auto audio = CreateAudioFile(afMPEG);
    ReadAudioFile(*audio, file.Name());
    return 0;
}
