#pragma once
// The tag loading step that every format reader runs before it parses its headers: the tags
// of the given kinds, in the order given, from the file the reader has open. A broken tag
// leaves what it read and the file is still measured.
//
// Thread rules: on the reader's own audio file.

#include "AudioFile.h"

#include <initializer_list>

void LoadTagsInOrder(const TFileHandle& File, TAudioFile& AudioFile, std::initializer_list<TTagKind> Kinds);

// Size of the loaded tag of Kind (0 when the object has none or the file had none); for ID3v1
// its Lyrics3 block is counted too.
int64_t LoadedTagSize(const TAudioFile& AudioFile, TTagKind Kind);
