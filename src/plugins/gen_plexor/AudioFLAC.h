#pragma once
// The reader of FLAC files (".flac", ".fla"): loads the ID3v1 (with Lyrics3), ID3v2 and
// Vorbis comment tags, then takes sample rate, channels, bits per sample and sample count
// from STREAMINFO; the bit rate counts the bytes after the metadata blocks, less the end tags.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadFLAC(const QByteArray& Name, TAudioFile& AudioFile);
