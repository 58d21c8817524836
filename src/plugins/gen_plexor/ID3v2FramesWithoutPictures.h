#pragma once
// The frames of an ID3v2 tag read from the file without the data of its picture frames, for
// reads that need the fields and only whether the tag holds a cover. Each picture frame stays
// in the list ("APIC", no flags, empty data); the frame headers give the pictures' sizes, so
// their bytes are stepped over unread. The other frames equal what ReadID3v2Frames makes of the
// whole tag. The tag is read in a few large pieces, not frame by frame (none at all where it
// lies in the file's kept head), and each frame is taken from them where it stands.
//
// Not for a version 2 or 3 tag unsynchronised as a whole: there the frame headers can only be
// found in the resynchronised bytes (TakesPictureSkip says false).
//
// Thread rules: pure function of the open file, safe from any thread.

#include "FileHandle.h"
#include "ID3v2Header.h"

#include "ID3v2Frame.h"
#include "ID3v2FrameBlocks.h"

#include <QList>

struct TID3v2SkippedPictures {
    int SkippedPictures = 0;
    int64_t SkippedBytes = 0; // picture data left unread
};

bool TakesPictureSkip(const TID3v2Header& Header);
// The frames into Frames, written over the frames it held (their data blocks taken again where
// no copy of them holds them too; ID3v2FrameInto) and the ones left over removed; their data
// in blocks of Blocks where it is given.
TID3v2SkippedPictures ReadID3v2FramesWithoutPictures(const TFileHandle& File, const TID3v2Header& Header,
                                                     QList<TID3v2Frame>& Frames,
                                                     TID3v2FrameBlocks* Blocks = nullptr);
