// Feeds arbitrary bytes to the stream readers, from a file-like buffer and from a pipe-like
// device, and checks that they never consume more than the device held, never allocate
// beyond what it held (run with -malloc_limit_mb), and read back whatever the writer wrote.
#include "util/BroxStreamUtils.h"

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

// Reads items until the device is exhausted; the selector byte picks the item kinds.
void ReadAll(QIODevice& in, qint64 size, uint8_t selector)
{
    qint64 consumed = 0;
    for (int step = 0; !in.atEnd() && step < 1000; ++step) {
        QString text;
        QBuffer block;
        block.open(QIODevice::ReadWrite);
        switch ((selector >> (step % 4 * 2)) & 3) {
        case 0:
        case 1:
            consumed += ReadStreamString(text, in);
            break;
        case 2:
            consumed += ReadTaggedString(text, in, "FavFolders");
            break;
        case 3:
            if (!ReadNamedBlock(in, block, "CMTreeStateStorage"))
                consumed += ReadStreamString(text, in);
            else
                consumed += 18 + 4 + block.size();
            break;
        }
        Check(consumed <= size);
    }
}

void RoundTrip(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const int32_t written = WriteStreamString(text, buffer);
    buffer.seek(0);
    QString read;
    Check(ReadStreamString(read, buffer) == written);
    Check(read == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    ReadAll(file, bytes.size(), selector);

    PipeDevice pipe(bytes);
    ReadAll(pipe, bytes.size(), selector);

    RoundTrip(data + 1, size - 1);
    return 0;
}
