// Template lists from catalogue files and tree-page streams: reading either stored form of
// any bytes must end without a crash, a list read must write and read back the same, and a
// list of templates that the list accepts keeps every template, and so every ID, through both
// forms. The first byte chooses the form the rest is read as.
#include "templates/KXTemplateList.h"
#include "util/KXError.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList Items(const TKXFormatStrList& list)
{
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
        items << list.GetShablon(i);
    return items;
}

QStringList ThroughStream(const TKXFormatStrList& list)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!list.SaveToStream(buffer))
        std::abort();
    buffer.seek(0);
    TKXFormatStrList read;
    if (!read.LoadFromStream(buffer))
        std::abort();
    return Items(read);
}

QStringList ThroughJoined(const TKXFormatStrList& list)
{
    TKXFormatStrList read;
    read.SetFormatStrs(list.FormatStrs());
    return Items(read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    TKXFormatStrList list;
    if (data[0] & 1) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (!list.LoadFromStream(buffer))
            return 0;
        if (ThroughStream(list) != Items(list))
            std::abort();
    } else {
        list.SetFormatStrs(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
        if (ThroughJoined(list) != Items(list))
            std::abort();
    }
    TKXFormatStrList accepted;
    for (const QString& item : Items(list)) {
        try {
            accepted.Add(item);
        } catch (const EKXError&) {
        }
    }
    if (ThroughStream(accepted) != Items(accepted) || ThroughJoined(accepted) != Items(accepted))
        std::abort();
    return 0;
}
