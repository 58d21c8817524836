// The ID3v2 tag at the start of a file: header, frames of every version, texts and pictures.
#include "PlexorFuzzFile.h"
#include "TagID3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile file(Data, Size);
    if (!file.IsOpen())
        return 0;
    TTagID3v2 tag;
    tag.ReadFromFile(file.Name());
    for (int field = 0; field < TagFieldCount; ++field)
        tag.GetField(TTagField(field));
    for (int i = 0; i < tag.PictureCount(); ++i)
        tag.GetPicture(i);
    tag.BuildTag(4096);
    return 0;
}
