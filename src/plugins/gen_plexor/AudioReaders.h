#pragma once
// The reader of each audio format, by format code; nullptr where the plug-in has none yet.

#include "AudioFile.h"

TAudioReader ReaderOfFormat(TAudioFormat Format);
