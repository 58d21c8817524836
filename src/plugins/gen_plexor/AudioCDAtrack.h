#pragma once
// The reader of CD track files (".cda"): the 44-byte "RIFF"/"CDDAfmt " record that stands for
// one audio track of a disc; the track length in sectors (75 a second) gives the duration of
// 44100 Hz, 16-bit stereo audio. The bit rate stays unknown.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadCDAtrack(const QByteArray& Name, TAudioFile& AudioFile);
