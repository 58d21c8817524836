#pragma once
// The four building blocks of every stored binary structure. Numbers are little-endian.
//
//   stream string   int32 N, then N bytes: FF FE and the text's UTF-16LE code units (an empty
//                   text is 02 00 00 00 FF FE); N bytes without the FF FE mark are a text in
//                   the ANSI code page (AnsiCodePage), converted on reading.
//   tagged string   the tag's bytes (no length, no terminator), then a stream string.
//   sized buffer    int32 S, then S bytes as they lie in memory (no reader: each caller reads
//                   the count and fills its own array).
//   named block     the name's bytes (no length), int32 S, then S bytes: the whole contents of
//                   an in-memory stream.
//
// Every helper works on any QIODevice open for reading or writing; none raises when the
// device ends early or refuses bytes: the byte counts they return show it. The helpers never
// wait for data: a sequential device (a pipe, a socket) is read as far as it holds data now.
//
// Damaged data. A reader never allocates more than the device can still deliver: a
// random-access device is checked against its size before anything is allocated, a sequential
// one is read in bounded chunks. A count that announces more bytes than remain, a negative
// block size, or a device that ends inside a count makes the item damaged; the reader then
// consumes everything that remains (so every later read comes back short as well) and yields
// an empty text or an empty block. A negative stream string count is an empty text and costs
// just the four count bytes.
//
// Thread rules: free functions without state; one device must not be shared between threads.

#include <QByteArrayView>
#include <QString>

#include <QStringView>

#include <cstdint>

class QBuffer;
class QIODevice;

// The bytes of a stream string of Length code units: the count, the mark and the text, 6 + 2 x
// Length. Throws EKXError for a text too long for a 32-bit count.
qsizetype StreamStringSize(qsizetype Length);

// Puts Text as a stream string at Out, which holds StreamStringSize(Text.size()) bytes, so that
// writers that gather many strings in memory lay them out as WriteStreamString does.
void PutStreamString(char* Out, QStringView Text);

// Writes the count N = 2 + 2 x length, then the mark and the text. Returns the bytes written:
// 4 + N when the device takes everything. Throws EKXError for a text too long for a 32-bit
// count (over a thousand million code units); nothing is written then.
int32_t WriteStreamString(const QString& text, QIODevice& stream);

// Reads one stream string into text. Returns the bytes consumed: 4 + N for a whole string,
// fewer when the item is damaged (text is then empty). With the mark, an odd last byte is
// consumed and dropped.
int32_t ReadStreamString(QString& text, QIODevice& stream);

// Writes the tag's bytes, then value as a stream string. Returns the stream string's bytes
// (the tag's bytes are not counted).
int32_t WriteTaggedString(const QString& value, QIODevice& stream, QByteArrayView tag);

// Reads as many bytes as the tag has. When they are the tag (byte for byte), reads a stream
// string and puts it into value when it was read whole. On a mismatch value keeps what it held
// and the bytes stay consumed (no seek back): callers set a default before the call. Returns
// every byte consumed.
int32_t ReadTaggedString(QString& value, QIODevice& stream, QByteArrayView tag);

// Writes the count S = size, then size bytes from buffer (size must not be negative). Returns
// the bytes written.
int32_t WriteSizedBuffer(const void* buffer, int32_t size, QIODevice& stream);

// Writes the name's bytes, the size of block's contents as 32 bits, then the whole contents,
// wherever block's position stands. Throws EKXError for contents over 2 GiB (nothing written).
void WriteNamedBlock(QIODevice& stream, const QBuffer& block, QByteArrayView name);

// When the next bytes of stream are the name: consumes them, replaces block's contents by the
// S bytes that follow and sets block's position to 0 (when block is open); true when the block
// was read whole. When they are not the name (or the device ends inside it), nothing is
// consumed and block stays untouched: an absent block costs nothing; false. A damaged block
// (see above) leaves block empty at position 0; false. The name is read inside a transaction
// of stream (QIODevice::startTransaction), so stream must not be in one of its own.
bool ReadNamedBlock(QIODevice& stream, QBuffer& block, QByteArrayView name);
