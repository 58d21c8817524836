#pragma once
// Conversions between the tag values of the plug-in, which are UTF-8 texts, and the encodings
// stored in tags: the system's single-byte code page (ID3v1, Lyrics3, ID3v2 encoding 0) and
// UTF-16 in either byte order. Texts of plain ASCII skip the code-page converter, since every
// code page the system knows agrees with ASCII there.
//
// Thread rules: safe from any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// True when every byte is below 0x80.
bool IsAscii(QByteArrayView bytes);

QByteArray AnsiToUtf8(QByteArrayView bytes);
QByteArray Utf8ToAnsi(QByteArrayView utf8);
// QString::fromUtf8(AnsiToUtf8(bytes)), without the UTF-8 in between.
QString AnsiToString(QByteArrayView bytes);

enum class TByteOrder { boLittleEndian, boBigEndian };

// UTF-16 code units (bytes in pairs; an odd last byte is ignored) as UTF-8.
QByteArray Utf16ToUtf8(QByteArrayView bytes, TByteOrder order);
// QString::fromUtf8(Utf16ToUtf8(bytes, order)): the units as they are, unless a surrogate
// stands among them, which is settled as there.
QString Utf16ToString(QByteArrayView bytes, TByteOrder order);
// UTF-8 as UTF-16 little-endian bytes, without byte-order mark or terminator.
QByteArray Utf8ToUtf16LE(QByteArrayView utf8);

// The same texts as QString::fromUtf8, AnsiToString and Utf16ToString, put into Text in place
// of what it held: a reader of many texts decodes each into one string, which keeps its room
// from text to text, where a string of its own for each text is a heap block.
void Utf8IntoString(QByteArrayView utf8, QString& Text);
void AnsiIntoString(QByteArrayView bytes, QString& Text);
void Utf16IntoString(QByteArrayView bytes, TByteOrder order, QString& Text);
// Utf16IntoString of the units before the first zero unit (all of them when there is none).
void Utf16UpToZeroIntoString(QByteArrayView bytes, TByteOrder order, QString& Text);
