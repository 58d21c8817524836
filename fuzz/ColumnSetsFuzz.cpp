// Feeds arbitrary bytes to the column-set reader, from a file-like buffer and from a pipe-like
// device: a read either raises EKXError and keeps the list, or consumes no more than the input
// held and writes back the same bytes for the sets it kept. Run with -malloc_limit_mb to catch
// counts that allocate beyond the input.
#include "browse/KXColumnSets.h"

#include "util/KXError.h"

#include "FuzzPipeDevice.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray Written(const TKXColSetList& list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Check(list.WriteToStream(buffer) == uint32_t(buffer.size()));
    return buffer.data();
}

// Reads into a list that already holds one set; the written form of the result, or an empty
// array when the read raised (and then the list must be as it was).
QByteArray Read(QIODevice& in, qint64 size)
{
    TKXColSetList list;
    list.Add(QStringLiteral("kept"), {{1, 2}});
    const QByteArray before = Written(list);
    try {
        const uint32_t consumed = list.ReadFromStream(in);
        Check(consumed <= size);
        if (consumed == 0)
            Check(Written(list) == before);
        return Written(list);
    } catch (const EKXError&) {
        Check(Written(list) == before);
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    const QByteArray fromFile = Read(file, bytes.size());

    PipeDevice pipe(bytes);
    Check(Read(pipe, bytes.size()) == fromFile);

    if (!fromFile.isEmpty()) {
        QBuffer again;
        again.setData(fromFile);
        again.open(QIODevice::ReadOnly);
        Check(Read(again, fromFile.size()) == fromFile);
    }
    return 0;
}
