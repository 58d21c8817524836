#pragma once
// File names travel between the parts of the plug-in as single-byte strings. A string of at
// least three bytes whose first two bytes are zero is a packed file name: the rest is the
// UTF-8 form of the full Unicode path, so no character is lost. Any other string is a path in
// the system code page.
//
// Thread rules: pure functions, safe from any thread.

#include <QByteArray>
#include <QString>

// Two zero bytes and the UTF-8 form of Path.
QByteArray PackFileName(const QString& Path);

// True for a packed name whose bytes after the two zeros are valid UTF-8.
bool IsPackedUtf8(const QByteArray& Name);

// The path a single-byte file name stands for, packed or in the system code page.
QString UnpackFileName(const QByteArray& Name);
