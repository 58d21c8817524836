// The filter-list stream reader on arbitrary bytes: the first byte picks the version of the
// file that held the stream, the rest follows the signature. Whatever loads must evaluate on
// an item, save, and load again to the same filters.
#include "browse/KXFilterList.h"
#include "catalogue/KXDataBase.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

bool Load(TFilterList& list, QByteArray bytes, int32_t version)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return list.LoadFromStream(buffer, version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t version = 1 + data[0] % 12;
    const QByteArray bytes = QByteArray("Korvex FilterList bin data") +
                             QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TFilterList list;
    Load(list, bytes, version);

    static TKXDataBase db;
    static const TDBFieldID item = [] {
        TKXMultiQueryParam query;
        const TDBFieldID id = db.AddFile(QStringLiteral("C:\\Музыка\\a.mp3"), query);
        db.SetTitle(id, QStringLiteral("Песня remix"));
        db.SetLirics(id, QStringLiteral("la\r\nla"));
        return id;
    }();
    for (int i = 0; i < list.Count(); ++i) {
        list.GetFilter(i)->Calculate(db, item);
        list.GetFilter(i)->CalculateOR(db, item);
    }

    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    if (!list.SaveToStream(out))
        std::abort();
    TFilterList back;
    Load(back, saved, KXCurrentStreamVersion);
    if (back.Count() != list.Count())
        std::abort();
    return 0;
}
