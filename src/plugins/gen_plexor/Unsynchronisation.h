#pragma once
// The ID3v2 unsynchronisation scheme: a writer puts a zero byte after every 0xFF that is
// followed by a byte of 0xE0 and above or by a zero, so the tag never holds a false MPEG sync.
// Readers undo it: every 0xFF 0x00 pair loses its zero. We never write unsynchronised tags.

#include <QByteArray>
#include <QByteArrayView>

QByteArray Resynchronise(QByteArrayView bytes);
