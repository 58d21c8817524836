#pragma once
// Byte-built headers in the tag-core tests: a number as its little-endian bytes.

#include <QByteArray>
#include <QtEndian>

template <class T>
QByteArray LE(T Value)
{
    QByteArray out(sizeof(T), '\0');
    qToLittleEndian(Value, out.data());
    return out;
}
