#pragma once
// Replaces the tags at the end of a file (ID3v1 and Lyrics3): the file keeps its first
// KeepBytes bytes and ends with Tail afterwards. A change that one write or one cut can make
// is made in place; any other is built as a complete copy and moved over the file, so a
// stop at any point leaves the old file or the new one.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

bool ReplaceFileTail(const QByteArray& Name, int64_t KeepBytes, QByteArrayView Tail);
