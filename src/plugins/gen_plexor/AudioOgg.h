#pragma once
// The reader of Ogg Vorbis and Ogg Speex files (".ogg", ".spx"): loads the Vorbis comment and
// the ID3v2 tag, takes channels and sample rate from the identification header and the
// sample count from the granule position of the last page, sought backwards in one read of
// the last 12 kB.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadOgg(const QByteArray& Name, TAudioFile& AudioFile);
