#pragma once
// The opening steps that every format reader takes before it parses its headers: the audio
// file reset, the file opened for shared reading, its size, and the tags of the given kinds
// loaded in the order given; and the audio bytes that those tags leave.
//
// Thread rules: on the reader's own audio file.

#include "AudioFile.h"
#include "FileHandle.h"

#include <initializer_list>

// The open file, or a closed handle (false) when it cannot be opened.
TFileHandle StartReader(const QByteArray& Name, TAudioFile& AudioFile, std::initializer_list<TTagKind> Kinds = {});

// The file size less the sizes of every tag the reader loaded (ID3v1 with its Lyrics3 block).
int64_t UntaggedBytes(const TAudioFile& AudioFile);
