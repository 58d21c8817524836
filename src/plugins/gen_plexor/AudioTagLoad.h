#pragma once
// Steps that the format readers share: loading the tags of the given kinds, in the order
// given, from the file the reader has open, before it parses its headers (a broken tag leaves
// what it read and the file is still measured), the guard around a reader, and the rounding
// of the values it computes.
//
// Thread rules: on the reader's own audio file.

#include "AudioFile.h"

#include <initializer_list>

void LoadTagsInOrder(const TFileHandle& File, TAudioFile& AudioFile, std::initializer_list<TTagKind> Kinds);

// Runs a reader whose header reads may throw EByteRange (a file shorter than its headers
// say) and turns that into a failed read.
bool ReadGuarded(TAudioReader Reader, const QByteArray& Name, TAudioFile& AudioFile);

// A rate or count computed from header fields, rounded half to even; 0 where broken headers
// make it negative or not a number, and at most the 32-bit maximum.
uint32_t RoundedValue(double Value);

// Size of the loaded tag of Kind (0 when the object has none or the file had none); for ID3v1
// its Lyrics3 block is counted too.
int64_t LoadedTagSize(const TAudioFile& AudioFile, TTagKind Kind);
