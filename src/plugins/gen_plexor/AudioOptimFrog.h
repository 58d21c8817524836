#pragma once
// The reader of OptimFROG files (".ofr", ".ofs"): loads the ID3v1 (with Lyrics3), ID3v2 and APE
// tags, then reads the "OFR " header after the ID3v2 tag. A header whose sample type, channel
// mode or compression is outside the known values leaves the values unknown; the file still
// reads.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadOptimFrog(const QByteArray& Name, TAudioFile& AudioFile);
