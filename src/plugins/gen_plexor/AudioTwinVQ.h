#pragma once
// The reader of TwinVQ files (".vqf"): with the "TWIN" signature it loads the TwinVQ chunks
// and the APE tag and takes channels, bit rate and sample rate from the header. A file without
// the signature still reads, with the reset values.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadTwinVQ(const QByteArray& Name, TAudioFile& AudioFile);
