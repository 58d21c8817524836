#pragma once
// The object layer of ASF files: every object is a 16-byte GUID, a 64-bit little-endian size
// that counts the whole object, and its contents. The header object at the start of the file
// holds 30 bytes of its own (GUID, size, 32-bit object count, two reserved bytes) and then its
// child objects end to end; the audio's data object follows it.
//
//   offset  size  header object field
//        0    16  GUID 75B22630-668E-11CF-A6D9-00AA0062CE6C
//       16     8  size of the whole header object
//       24     4  number of child objects
//       28     2  reserved (01 02)
//       30     -  child objects
//
// Thread rules: pure functions and values, safe from any thread.

#include "ByteView.h"
#include "FileHandle.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

constexpr qsizetype AsfObjectHeaderSize = 24;
constexpr qsizetype AsfHeaderPreambleSize = 30;

// A little-endian unsigned number of ByteSize bytes at Offset when ByteSize is 1, 2, 4 or 8;
// 0 for any other size. Throws EByteRange when the bytes are not there.
int64_t ReadASFNumber(const TByteView& View, qsizetype Offset, int ByteSize);
// Value as ByteSize little-endian bytes.
QByteArray AsfNumberBytes(uint64_t Value, int ByteSize);

struct TAsfObject {
    QByteArray Guid;     // 16 bytes
    QByteArray Contents; // what follows the 24-byte object header

    bool Is(const char* Other) const;
    // The whole object as stored: GUID, size, contents.
    QByteArray Bytes() const;
};

// Objects laid end to end in Bytes. Complete is false when an object's size is below 24 or
// runs past the end: the objects before it are kept, and the rest is not understood.
struct TAsfObjectList {
    std::vector<TAsfObject> Objects;
    bool Complete = true;
};
TAsfObjectList SplitAsfObjects(const TByteView& Bytes);
QByteArray JoinAsfObjects(const std::vector<TAsfObject>& Objects);

// The header object of a file.
struct TAsfHeader {
    int64_t StoredSize = 0; // the header's size field: where the data object starts
    uint8_t Reserved1 = 1;
    uint8_t Reserved2 = 2;
    TAsfObjectList Children;

    // The first child with the GUID, or nullptr.
    const TAsfObject* Find(const char* Guid) const;
};

// True when the file starts with the header object's GUID.
bool IsAsfFile(const TFileHandle& File);
// The header of the file; nothing when the file does not start with one or its size field
// is below 30 or beyond the end of the file.
std::optional<TAsfHeader> ReadAsfHeader(const TFileHandle& File);
// The header object with its children, their count and the reserved bytes.
QByteArray BuildAsfHeader(const TAsfHeader& Header);
