#pragma once
// The reader of True Audio files (".tta"): loads the ID3v2, ID3v1 (with Lyrics3) and APE tags,
// then reads the "TTA1" header after the ID3v2 tag for channels, bits per sample, sample rate
// and the length in samples.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadTTA(const QByteArray& Name, TAudioFile& AudioFile);
