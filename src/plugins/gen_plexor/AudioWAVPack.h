#pragma once
// The reader of WavPack files (".wv"): loads the APE tag, then reads either a RIFF wrapper
// (its "fmt " chunk and the first "wvpk" block in its "data" chunk) or a bare "wvpk" block
// for channels, sample rate, bits per sample and the sample count.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadWAVPack(const QByteArray& Name, TAudioFile& AudioFile);
