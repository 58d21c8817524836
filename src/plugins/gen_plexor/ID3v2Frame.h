#pragma once
// One ID3v2 frame as the tag object keeps it: the 4-character ID, the flags it will be written
// with, and the data as stored (starting with the encoding byte where the frame has one).
// Frames the plug-in does not interpret stay like this and are written back unchanged.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstring>

struct TID3v2Frame {
    QByteArray ID;
    uint16_t Flags = 0;
    QByteArray Data;
};

// True when ID is exactly Wanted. Frame look-ups compare IDs many times for every file read,
// and Qt's general comparison is a call out of line each time.
inline bool IsFrameID(QByteArrayView ID, QByteArrayView Wanted)
{
    if (ID.size() != Wanted.size())
        return false;
    if (ID.size() != 4)
        return ID.isEmpty() || std::memcmp(ID.data(), Wanted.data(), size_t(ID.size())) == 0;
    uint32_t id, wanted;
    std::memcpy(&id, ID.data(), 4);
    std::memcpy(&wanted, Wanted.data(), 4);
    return id == wanted;
}
