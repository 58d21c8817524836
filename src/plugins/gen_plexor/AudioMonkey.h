#pragma once
// The reader of Monkey's Audio files (".ape", ".mac", ".apl"): loads the ID3v2, ID3v1 (with
// Lyrics3) and APE tags, then reads the "MAC " header after the ID3v2 tag: the descriptor and
// header of version 3980 and later, or the older single header, for channels, sample rate,
// bits per sample and the frame counts that give the duration.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadMonkey(const QByteArray& Name, TAudioFile& AudioFile);
