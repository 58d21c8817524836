// Play-list readers on arbitrary bytes: the first byte picks the format, the rest is the file.
// Whatever is read must be paths the file system could name, and must write and read again.
#include "playlists/M3UPlayList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString names[] = {QStringLiteral("D:\\Lists\\a.m3u"), QStringLiteral("D:\\Lists\\a.m3u8"),
                                    QStringLiteral("\\\\nas\\share\\lists\\a.aimppl"),
                                    QStringLiteral("[Диск]:\\a.M3U8")};
    const QString& name = names[data[0] % std::size(names)];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    TM3UPlayList list;
    if (!list.LoadFromBytes(bytes, name)) {
        if (list.Count() != 0)
            std::abort();
        return 0;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const QString path = list.GetFile(i);
        if (path.isEmpty() || path.size() > TM3UPlayList::kMaxPathLength)
            std::abort();
        for (QChar c : path)
            if (c.unicode() < 0x20)
                std::abort();
    }
    const std::optional<QByteArray> written = list.SaveToBytes(name);
    TM3UPlayList back;
    if (!written || !back.LoadFromBytes(*written, name) || back.Count() > list.Count())
        std::abort();
    return 0;
}
