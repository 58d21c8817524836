#pragma once
// The reader of RIFF WAVE files (".wav"): the "fmt " chunk gives channels, sample rate, bits per
// sample and the byte rate; the "data" chunk, sought among the chunks after "fmt " (a "LIST"
// or "fact" chunk may stand between them), gives the sample count. The file size is the RIFF
// size plus 8.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadWAV(const QByteArray& Name, TAudioFile& AudioFile);
