#pragma once
// Pictures of an ID3v2 tag ("APIC" frames) as records for the picture frame and editor.
//
//   APIC data: encoding (1), MIME type, 0, picture type (1), description ended by a zero of
//   the encoding's width, picture bytes to the end.
//
// Frames built here use encoding 0 and the MIME type "image/jpg", "image/png" or "image/".
// Thread rules: pure functions, safe from any thread.

#include "ID3v2Frame.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

enum TPictureKind : uint8_t { pkJPEG = 0, pkPNG = 1, pkOther = 2 };

struct TTagPicture {
    int Frame = -1;            // position of its frame in the tag's frame list
    uint8_t Kind = pkOther;
    uint32_t DataSize = 0;
    QByteArray Data;           // the picture bytes
    QByteArray Description;    // single-byte text
    uint8_t PictureType = 3;   // the ID3v2 picture type (3: front cover)
};
using TTagPictures = QList<TTagPicture>;

// One record per "APIC" frame in frame order; at the first frame whose MIME type is neither
// JPEG nor PNG the list ends with that frame's record, without picture bytes.
TTagPictures BuildPictures(const QList<TID3v2Frame>& Frames);

TID3v2Frame BuildPictureFrame(const TTagPicture& Picture);
