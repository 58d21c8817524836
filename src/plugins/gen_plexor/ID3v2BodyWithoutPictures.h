#pragma once
// The frames area of an ID3v2 tag (the bytes after its header, without a footer) read from
// the file without the data of its picture frames, for reads that need the fields and only
// whether the tag holds a cover. Each picture frame keeps its header, with size 0 and no flags,
// so ReadID3v2Frames still finds it ("APIC", empty data); the frame headers give the pictures'
// sizes, so their bytes are stepped over unread. Everything else is as stored: what
// ReadID3v2Frames makes of the result equals what it makes of the whole tag, picture data
// aside. The tag is read in a few large pieces, not frame by frame.
//
// Not for a version 2 or 3 tag unsynchronised as a whole: there the frame headers can only be
// found in the resynchronised bytes (TakesPictureSkip says false).
//
// Thread rules: pure function of the open file, safe from any thread.

#include "FileHandle.h"
#include "ID3v2Header.h"

#include <QByteArray>

struct TID3v2BodyWithoutPictures {
    QByteArray Body;
    int SkippedPictures = 0;
    int64_t SkippedBytes = 0; // picture data left unread
};

bool TakesPictureSkip(const TID3v2Header& Header);
TID3v2BodyWithoutPictures ReadID3v2BodyWithoutPictures(const TFileHandle& File, const TID3v2Header& Header);
