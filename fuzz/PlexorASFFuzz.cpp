// The ASF header of a WMA file: the object walk, the attributes of the three description
// objects, both WMA tag kinds, the WMA reader, and the header laid out again after edits.
#include "AsfAttributes.h"
#include "AudioWMA.h"
#include "FileHelpers.h"
#include "PlexorFuzzFile.h"
#include "TagWMA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const TFuzzFile input(Data, Size);
    if (!input.IsOpen())
        return 0;
    auto audio = CreateAudioFile(afWMA);
    ReadWMA(input.Name(), *audio);
    for (TTagKind kind : {tkWMA, tkExWMA})
        for (int field = 0; field < TagFieldCount; ++field)
            TagOf(*audio, kind)->GetField(TTagField(field));

    const TFileHandle file = OpenRead(input.Name());
    const std::optional<TAsfHeader> header = ReadAsfHeader(file);
    if (!header)
        return 0;
    TAsfAttributeList list;
    if (!list.Load(*header))
        return 0;
    if (!list.Attributes().empty()) {
        list.ModifyText(0, QByteArray("changed"));
        list.Delete(int(list.Attributes().size()) - 1);
    }
    list.AddText(QStringLiteral("Title"), QByteArray("title"));
    list.AddText(QStringLiteral("WM/Lyrics"), QByteArray(70000, 'l'));
    const TAsfHeader built = list.Build(*header);
    const QByteArray bytes = BuildAsfHeader(built);
    // What was built reads back.
    TAsfAttributeList again;
    TAsfHeader reread;
    reread.Children = SplitAsfObjects(TByteView(bytes).From(AsfHeaderPreambleSize));
    if (!again.Load(reread))
        __builtin_trap();
    return 0;
}
