#pragma once
// Field-by-field reading and writing of the stored structures: little-endian numbers, byte
// runs and stream strings (BroxStreamUtils.h), each checked as it goes.
//
// Reading: a short read, a stream string that is damaged, or a count of items that needs more
// bytes than a random-access device still holds raises EKXError with the reader's message;
// the reader consumes what is left first, so every later read fails as well. On a sequential
// device counts cannot be checked ahead: readers then read item by item, so a false count
// costs no more memory than the bytes that really arrive.
// Writing: a device that takes fewer bytes than offered raises EKXError.
//
// Thread rules: one object, one device, one thread.

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

class TKXStreamReader
{
public:
    TKXStreamReader(QIODevice& stream, const QString& damagedMessage);

    int32_t Int32();
    uint32_t UInt32();
    uint8_t Byte();
    QByteArray Bytes(qint64 count);
    QString String();
    // Raises when count items of itemBytes each cannot fit in what a random-access device
    // holds, or when count is negative.
    void Expect(int64_t count, int64_t itemBytes);

    qint64 Consumed() const { return FConsumed; }
    [[noreturn]] void Damaged();

private:
    QIODevice& FStream;
    QString FMessage;
    qint64 FConsumed = 0;
};

class TKXStreamWriter
{
public:
    TKXStreamWriter(QIODevice& stream, const QString& failedMessage);

    void Int32(int32_t value);
    void UInt32(uint32_t value);
    void Byte(uint8_t value);
    void Bytes(const QByteArray& bytes);
    void String(const QString& text);

    qint64 Written() const { return FWritten; }

private:
    void Put(const char* data, qint64 size);

    QIODevice& FStream;
    QString FMessage;
    qint64 FWritten = 0;
};
