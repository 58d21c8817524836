/*
 * Moves stored fields between a device and memory, checking each one as it passes. Numbers are
 * read through Bytes, which tests the count with Expect and gathers the data, while a failed check
 * ends in Damaged, which throws. Writing funnels numbers and byte runs through Put; strings go to
 * WriteStreamString instead. Both classes keep a running byte total for their caller.
 */
#include "items/KXStreamFields.h"

#include "util/BroxStreamUtils.h"
#include "util/KXError.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint64 ChunkBytes = 64 * 1024;

template <class T> T FromLE(const QByteArray& raw)
{
    return qFromLittleEndian<T>(raw.constData());
}

} // namespace

TKXStreamReader::TKXStreamReader(QIODevice& stream, const QString& damagedMessage)
    : FStream(stream), FMessage(damagedMessage)
{
}

void TKXStreamReader::Damaged()
{
    // A sequential device cannot seek to its end, so the rest is read and thrown away in pieces.
    if (!FStream.isSequential())
        FStream.seek(FStream.size());
    else
        while (!FStream.read(ChunkBytes).isEmpty()) {
        }
    throw EKXError(FMessage);
}

QByteArray TKXStreamReader::Bytes(qint64 count)
{
    Expect(count, 1);
    QByteArray bytes;
    // One read may return less than asked, so pieces are joined until count is reached; an empty
    // piece means nothing more will come. A count of 0 reads nothing.
    while (bytes.size() < count) {
        const QByteArray chunk = FStream.read(std::min(count - bytes.size(), ChunkBytes));
        if (chunk.isEmpty())
            Damaged();
        bytes += chunk;
    }
    FConsumed += count;
    return bytes;
}

int32_t TKXStreamReader::Int32()
{
    return FromLE<int32_t>(Bytes(4));
}

uint32_t TKXStreamReader::UInt32()
{
    return FromLE<uint32_t>(Bytes(4));
}

uint8_t TKXStreamReader::Byte()
{
    return uint8_t(Bytes(1)[0]);
}

QString TKXStreamReader::String()
{
    // Peeking leaves the length in place for ReadStreamString, yet keeps it for the check below: a
    // length of 10 must consume 14 bytes.
    const QByteArray head = FStream.peek(4);
    if (head.size() < 4)
        Damaged();
    const int32_t count = FromLE<int32_t>(head);
    QString text;
    const int32_t consumed = ReadStreamString(text, FStream);
    FConsumed += consumed;
    if (count >= 0 && consumed != 4 + qint64(count))
        Damaged();
    return text;
}

void TKXStreamReader::Expect(int64_t count, int64_t itemBytes)
{
    if (count < 0)
        Damaged();
    if (!FStream.isSequential() && count * itemBytes > FStream.size() - FStream.pos())
        Damaged();
}

TKXStreamWriter::TKXStreamWriter(QIODevice& stream, const QString& failedMessage)
    : FStream(stream), FMessage(failedMessage)
{
}

void TKXStreamWriter::Put(const char* data, qint64 size)
{
    const qint64 written = FStream.write(data, size);
    // A partial write still counts, so Written() holds even after the throw.
    if (written > 0)
        FWritten += written;
    if (written != size)
        throw EKXError(FMessage);
}

void TKXStreamWriter::Int32(int32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    Put(raw, 4);
}

void TKXStreamWriter::UInt32(uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    Put(raw, 4);
}

void TKXStreamWriter::Byte(uint8_t value)
{
    const char raw = char(value);
    Put(&raw, 1);
}

void TKXStreamWriter::Bytes(const QByteArray& bytes)
{
    Put(bytes.constData(), bytes.size());
}

void TKXStreamWriter::String(const QString& text)
{
    // Six bytes plus two for each UTF-16 unit: "abc" must come to 12.
    const int32_t expected = int32_t(6 + 2 * text.size());
    const int32_t written = WriteStreamString(text, FStream);
    FWritten += std::max(written, 0);
    if (written != expected)
        throw EKXError(FMessage);
}
