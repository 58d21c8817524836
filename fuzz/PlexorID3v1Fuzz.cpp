// The end tags of a file: the ID3v1 tag and the Lyrics3 block before it.
#include "PlexorFuzzFile.h"
#include "TagID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile file(Data, Size);
    if (!file.IsOpen())
        return 0;
    TTagID3v1 tag;
    tag.ReadFromFile(file.Name());
    for (int field = 0; field < TagFieldCount; ++field) {
        tag.GetField(TTagField(field));
        tag.Lyrics.GetField(TTagField(field));
    }
    tag.BuildTag();
    tag.Lyrics.BuildBlock();
    return 0;
}
