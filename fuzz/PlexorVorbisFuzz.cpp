// Vorbis comments in FLAC metadata blocks and Ogg pages, with the FLAC and Ogg readers and
// the layout of new header pages for the comment read.
#include "AudioFile.h"
#include "OggHeaderPackets.h"
#include "PlexorFuzzFile.h"
#include "TagVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile file(Data, Size);
    if (!file.IsOpen())
        return 0;
    TTagVorbis tag;
    tag.ReadFromFile(file.Name());
    for (int field = 0; field < TagFieldCount; ++field)
        tag.GetField(TTagField(field));
    const QByteArray comment = tag.BuildComment();
    const TFileHandle handle = TFileHandle(UnpackFileName(file.Name()), TFileHandle::fmRead);
    const TOggHeaderPackets headers = ReadOggHeaderPackets(handle, 0);
    if (headers.Found) {
        int pages = 0;
        BuildOggHeaderPages(headers, comment, pages);
    }
    for (TAudioFormat format : {afFLAC, afOGG}) {
        std::unique_ptr<TAudioFile> audio = CreateAudioFile(format);
        ReadAudioFile(*audio, file.Name());
    }
    return 0;
}
