// The play-list block of a catalogue file: any bytes must give a collection or a clean error,
// never a crash or an allocation beyond what the data holds (run with -malloc_limit_mb).
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "util/KXError.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TKXDataBase* db = [] {
        auto* made = new TKXDataBase;
        TKXMultiQueryParam query;
        for (int i = 0; i < 8; ++i)
            made->AddFile(QStringLiteral("C:\\Music\\%1.mp3").arg(i), query);
        made->OnWarning = [](TKXDataBase*, const QString&, const QString&) {};
        return made;
    }();
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    try {
        db->PlayLists()->ReadFronStream(buffer, QStringLiteral("C:\\Music\\cat.dkb"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        db->PlayLists()->WriteToStream(out, QStringLiteral("C:\\Music\\cat.dkb"));
    } catch (const EKXError&) {
    }
    return 0;
}
