#include "AudioReaders.h"

#include "AudioMP4.h"
#include "AudioMPEG.h"
#include "AudioWMA.h"

TAudioReader ReaderOfFormat(TAudioFormat Format)
{
    switch (Format) {
    case afMPEG: return ReadMPEG;
    case afWMA: return ReadWMA;
    case afMP4: return ReadMP4;
    default: return nullptr;
    }
}
