#pragma once
// Byte-built ID3v2 tags for the tests: what no tagger of the test machine writes (version 2.2,
// odd encodings, broken sizes) is made here byte by byte.

#include "SyncSafe.h"

#include <QByteArray>
#include <QtEndian>

inline QByteArray BE32(uint32_t Value)
{
    QByteArray out(4, '\0');
    qToBigEndian(Value, out.data());
    return out;
}

// A version 3 frame (32-bit size), a version 4 frame (synch-safe size), a version 2 frame.
inline QByteArray Frame3(const QByteArray& ID, const QByteArray& Data, uint16_t Flags = 0)
{
    return ID + BE32(uint32_t(Data.size())) + char(Flags >> 8) + char(Flags & 0xFF) + Data;
}
inline QByteArray Frame4(const QByteArray& ID, const QByteArray& Data, uint16_t Flags = 0)
{
    return ID + EncodeSyncSafe(uint32_t(Data.size())) + char(Flags >> 8) + char(Flags & 0xFF) + Data;
}
inline QByteArray Frame2(const QByteArray& ID, const QByteArray& Data)
{
    return ID + BE32(uint32_t(Data.size())).right(3) + Data;
}

// Header + Body + Padding zero bytes.
inline QByteArray ID3v2Tag(uint8_t Version, const QByteArray& Body, int Padding = 0, uint8_t Flags = 0)
{
    QByteArray tag("ID3");
    tag += char(Version);
    tag += '\0';
    tag += char(Flags);
    tag += EncodeSyncSafe(uint32_t(Body.size() + Padding));
    return tag + Body + QByteArray(Padding, '\0');
}

// Text frame data: encoding byte then the bytes as given.
inline QByteArray Text(char Encoding, const QByteArray& Bytes)
{
    return QByteArray(1, Encoding) + Bytes;
}

inline QByteArray Utf16(const QString& Text, bool BigEndian)
{
    QByteArray out;
    for (QChar c : Text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += BigEndian ? QByteArray{&hi, 1} + lo : QByteArray{&lo, 1} + hi;
    }
    return out;
}
