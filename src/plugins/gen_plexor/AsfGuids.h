#pragma once
// The 16-byte object identifiers of the ASF header that the plug-in reads and writes, as they
// are stored in the file (the first three groups of a GUID little-endian).
//
// Thread rules: constants, safe from any thread.

#include <QByteArrayView>

namespace AsfGuids {

// Top-level objects.
inline constexpr char Header[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
// Inside the header.
inline constexpr char FileProperties[] = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
inline constexpr char StreamProperties[] = "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65";
inline constexpr char ContentDescription[] = "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
inline constexpr char ExtendedContentDescription[] =
    "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50";
inline constexpr char HeaderExtension[] = "\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65";
inline constexpr char Padding[] = "\x74\xD4\x06\x18\xDF\xCA\x09\x45\xA4\xBA\x9A\xAB\xCB\x96\xAA\xE8";
// Inside the header extension.
inline constexpr char Metadata[] = "\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA";
// The fixed field that opens the header extension's data.
inline constexpr char HeaderExtensionReserved[] =
    "\x11\xD2\xD3\xAB\xBA\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65";
// Stream type of an audio stream in a stream properties object.
inline constexpr char AudioMedia[] = "\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B";

constexpr qsizetype Size = 16;

inline QByteArrayView View(const char* Guid)
{
    return QByteArrayView(Guid, Size);
}

} // namespace AsfGuids
