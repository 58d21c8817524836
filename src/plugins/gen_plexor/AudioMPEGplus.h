#pragma once
// The reader of Musepack files (".mpc", ".mpp", ".mp+") of stream versions 4 to 7: loads the
// ID3v1 (with Lyrics3), ID3v2 and APE tags, then reads the stream header after the ID3v2 tag
// for the frame count, sample rate, channel mode and (versions 4 to 6) the bit rate. Streams
// of version 8 ("MPCK") carry another header layout and are not recognised.
//
// Thread rules: keeps no state; safe from any thread on its own audio file.

#include "AudioFile.h"

bool ReadMPEGplus(const QByteArray& Name, TAudioFile& AudioFile);
