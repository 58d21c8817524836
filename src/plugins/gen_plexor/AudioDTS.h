#pragma once
// The reader of DTS streams (".dts"): the first core frame header gives the channel
// arrangement, the sample rate, the bit rate and the source resolution; the duration follows
// from the file size at that bit rate.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadDTS(const QByteArray& Name, TAudioFile& AudioFile);
