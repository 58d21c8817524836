#pragma once
// The reader of AC-3 streams (".ac3"): the first synchronisation frame gives the sample rate,
// the bit rate and the channels of the coding mode; the duration follows from the file size at
// that bit rate. A header outside the published tables (sample-rate code 3, a frame-size code
// above 37) is not read.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadAC3(const QByteArray& Name, TAudioFile& AudioFile);
