#pragma once
// The reader of MP4 files (".mp4", ".m4a", ".m4b"). It builds the atom list once, loads the
// MP4 tag from it and walks the tracks of "moov": for each sound track ("hdlr" type "soun")
// the channels, bits per sample and sample rate of its single sample description ("stsd"),
// the duration of its media header ("mdhd", duration / time scale) and the bytes of its
// samples ("stsz"). The first sound track fixes the bit rate; the last one gives the other
// values. A sound track with no or several sample descriptions makes the file unreadable.
//
//   stsd contents: 4 entry count; entry at 8: 24 channels, 26 bits, 32 rate (16.16), all BE
//   mdhd contents: version 0: 12 time scale, 16 duration (32-bit); version 1: 20, 24 (64-bit)
//   stsz contents: 4 sample size, 8 sample count, 12 sizes when the sample size is 0
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadMP4(const QByteArray& Name, TAudioFile& AudioFile);
