#pragma once
// One ID3v2 frame as the tag object keeps it: the 4-character ID, the flags it will be written
// with, and the data as stored (starting with the encoding byte where the frame has one).
// Frames the plug-in does not interpret stay like this and are written back unchanged.

#include <QByteArray>
#include <cstdint>

struct TID3v2Frame {
    QByteArray ID;
    uint16_t Flags = 0;
    QByteArray Data;
};
