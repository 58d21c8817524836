#include "AudioReaders.h"

#include "AudioMPEG.h"

TAudioReader ReaderOfFormat(TAudioFormat Format)
{
    switch (Format) {
    case afMPEG: return ReadMPEG;
    default: return nullptr;
    }
}
