#pragma once
// Replacing the start of a file. A head of the same length is written in place; any other
// length builds the whole new file as the copy Name + "~" and moves it over the file, so a
// stop at any point leaves the old file or the new one. A copy that fails is deleted and the
// file stays as it was.
//
// Thread rules: safe from any thread; two threads never work on the same file.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// The first OldHeadSize bytes of the named (packed) file become Head; false when the file
// cannot be opened, is shorter than OldHeadSize, or a step fails.
bool ReplaceFileHead(const QByteArray& Name, int64_t OldHeadSize, QByteArrayView Head);
