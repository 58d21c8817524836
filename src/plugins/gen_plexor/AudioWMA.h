#pragma once
// The reader of WMA and ASF files (".wma", ".asf"). It loads both WMA tag kinds and takes from
// the header: the duration (play duration less preroll) and the maximum bit rate of the file
// properties object, and the channels and sample rate of the audio stream's format in the
// stream properties objects (the last audio stream decides). Bits per sample are reported as 16.
//
//   file properties contents: 40 play duration (64-bit, 100 ns), 56 preroll (64-bit, ms),
//     76 maximum bit rate (32-bit, bit/s)
//   stream properties contents: 0 stream type GUID, 56 channels (16-bit), 58 sample rate (32-bit)
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadWMA(const QByteArray& Name, TAudioFile& AudioFile);
