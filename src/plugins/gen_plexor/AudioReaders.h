#pragma once
// The reader of each audio format, by format code; nullptr for afUnknown.

#include "AudioFile.h"

TAudioReader ReaderOfFormat(TAudioFormat Format);
