#pragma once
// The reader of raw AAC files (".aac") after their ID3v2 tag, in either form: ADIF, one
// header in front of the stream (its program configuration gives the sample rate and the
// channels), or ADTS, a header on every frame; the ADTS walk visits every frame header and
// averages the frame lengths into the bit rate. Loads the ID3v2, ID3v1 (with Lyrics3) and
// APE tags first.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadAAC(const QByteArray& Name, TAudioFile& AudioFile);
