#include "util/BroxStreamUtils.h"

#include "platform/AnsiCodePage.h"
#include "util/KXError.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// A sequential device cannot tell how much it still holds, so its bytes are fetched at most
// this many at a time; memory then grows only with data that really arrived.
constexpr qint64 SequentialChunk = 64 * 1024;

constexpr qint64 MaxCount = std::numeric_limits<int32_t>::max();

// Byte counts are returned as 32-bit numbers; a 2 GiB item is the only one that reaches the cap.
int32_t AsResult(qint64 bytes)
{
    return int32_t(std::min(bytes, MaxCount));
}

// Reads up to size bytes; a device may hand them over in pieces (a pipe does), so it is asked
// again until it has nothing more.
qint64 ReadSome(QIODevice& stream, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = stream.read(data + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Consumes up to size bytes without keeping them; returns how many there were.
qint64 SkipUpTo(QIODevice& stream, qint64 size)
{
    if (size <= 0)
        return 0;
    const qint64 skipped = stream.skip(size);
    return std::max<qint64>(skipped, 0);
}

qint64 RandomAccessRemaining(QIODevice& stream)
{
    return std::max<qint64>(stream.size() - stream.pos(), 0);
}

// Reads exactly count bytes into out. When the device holds fewer, whatever it holds is
// consumed, out is left empty and false comes back. consumed is the number of bytes taken.
bool ReadExactly(QIODevice& stream, qint64 count, QByteArray& out, qint64& consumed)
{
    out.clear();
    consumed = 0;
    if (count <= 0)
        return true;
    if (!stream.isSequential()) {
        const qint64 remaining = RandomAccessRemaining(stream);
        if (count > remaining) {
            consumed = SkipUpTo(stream, remaining);
            return false;
        }
        out.resize(count);
        consumed = ReadSome(stream, out.data(), count);
        if (consumed == count)
            return true;
        out.clear();
        return false;
    }
    while (consumed < count) {
        const qint64 chunk = std::min(count - consumed, SequentialChunk);
        if (out.capacity() < consumed + chunk)
            out.reserve(std::min(count, std::max<qint64>(consumed + chunk, 2 * out.capacity())));
        out.resize(consumed + chunk);
        const qint64 got = ReadSome(stream, out.data() + consumed, chunk);
        consumed += got;
        if (got < chunk)
            break;
    }
    if (consumed == count)
        return true;
    out.clear();
    return false;
}

// Consumes everything the device still holds, so that every later read comes back short.
void SkipRest(QIODevice& stream)
{
    if (!stream.isSequential()) {
        SkipUpTo(stream, RandomAccessRemaining(stream));
        return;
    }
    while (SkipUpTo(stream, SequentialChunk) > 0) {
    }
}

// Reads a 32-bit count. False (with the bytes it found consumed) when the device ends first.
bool ReadCount(QIODevice& stream, int32_t& count, qint64& consumed)
{
    char bytes[4];
    consumed = ReadSome(stream, bytes, sizeof bytes);
    if (consumed < qint64(sizeof bytes))
        return false;
    count = qFromLittleEndian<qint32>(bytes);
    return true;
}

qint64 WriteSome(QIODevice& stream, const char* data, qint64 size)
{
    if (size <= 0)
        return 0;
    return std::max<qint64>(stream.write(data, size), 0);
}

qint64 WriteCount(QIODevice& stream, int32_t count)
{
    char bytes[4];
    qToLittleEndian<qint32>(count, bytes);
    return WriteSome(stream, bytes, sizeof bytes);
}

QString DecodeStreamText(const QByteArray& bytes)
{
    const bool marked = bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
    if (!marked)
        return AnsiCodePage::ToUnicode(bytes);
    // Code units are taken as they stand: lone surrogates and odd pairs survive the trip.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData() + 2, units, text.data());
    return text;
}

// Reads one stream string; false when it is damaged (text is then empty).
bool ReadWholeStreamString(QString& text, QIODevice& stream, qint64& consumed)
{
    text.clear();
    int32_t count = 0;
    if (!ReadCount(stream, count, consumed))
        return false;
    QByteArray bytes;
    qint64 body = 0;
    const bool whole = ReadExactly(stream, count, bytes, body);
    consumed += body;
    if (whole)
        text = DecodeStreamText(bytes);
    return whole;
}

} // namespace

qsizetype StreamStringSize(qsizetype Length)
{
    if (Length > (MaxCount - 2) / 2)
        throw EKXError(QStringLiteral("Текст слишком длинный для записи в поток"));
    return 6 + 2 * Length;
}

void PutStreamString(char* Out, QStringView Text)
{
    qToLittleEndian<qint32>(int32_t(2 + 2 * Text.size()), Out);
    Out[4] = char(0xFF);
    Out[5] = char(0xFE);
    // An empty view may carry no data pointer at all; copying from null is undefined even for
    // zero bytes.
    if (!Text.isEmpty())
        qToLittleEndian<char16_t>(Text.utf16(), Text.size(), Out + 6);
}

int32_t WriteStreamString(const QString& text, QIODevice& stream)
{
    QByteArray bytes(StreamStringSize(text.size()), Qt::Uninitialized);
    PutStreamString(bytes.data(), text);
    return AsResult(WriteSome(stream, bytes.constData(), bytes.size()));
}

int32_t ReadStreamString(QString& text, QIODevice& stream)
{
    qint64 consumed = 0;
    ReadWholeStreamString(text, stream, consumed);
    return AsResult(consumed);
}

int32_t WriteTaggedString(const QString& value, QIODevice& stream, QByteArrayView tag)
{
    WriteSome(stream, tag.data(), tag.size());
    return WriteStreamString(value, stream);
}

int32_t ReadTaggedString(QString& value, QIODevice& stream, QByteArrayView tag)
{
    QByteArray found;
    qint64 consumed = 0;
    if (!ReadExactly(stream, tag.size(), found, consumed) || found != tag)
        return AsResult(consumed);
    QString read;
    qint64 body = 0;
    if (ReadWholeStreamString(read, stream, body))
        value = read;
    return AsResult(consumed + body);
}

int32_t WriteSizedBuffer(const void* buffer, int32_t size, QIODevice& stream)
{
    const qint64 written = WriteCount(stream, size);
    return AsResult(written + WriteSome(stream, static_cast<const char*>(buffer), size));
}

void WriteNamedBlock(QIODevice& stream, const QBuffer& block, QByteArrayView name)
{
    const QByteArray& contents = block.data();
    if (contents.size() > MaxCount)
        throw EKXError(QStringLiteral("Блок данных слишком велик для записи в поток"));
    WriteSome(stream, name.data(), name.size());
    WriteCount(stream, int32_t(contents.size()));
    WriteSome(stream, contents.constData(), contents.size());
}

bool ReadNamedBlock(QIODevice& stream, QBuffer& block, QByteArrayView name)
{
    // A transaction gives the bytes back on a mismatch, on a pipe as on a file.
    stream.startTransaction();
    QByteArray found(name.size(), Qt::Uninitialized);
    found.resize(ReadSome(stream, found.data(), name.size()));
    if (found != name) {
        stream.rollbackTransaction();
        return false;
    }
    stream.commitTransaction();
    int32_t size = 0;
    qint64 consumed = 0;
    QByteArray contents;
    bool whole = ReadCount(stream, size, consumed);
    if (whole && size < 0) {
        SkipRest(stream);
        whole = false;
    }
    if (whole)
        whole = ReadExactly(stream, size, contents, consumed);
    block.buffer() = contents;
    if (block.isOpen())
        block.seek(0);
    return whole;
}
