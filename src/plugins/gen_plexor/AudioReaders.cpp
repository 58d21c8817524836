/*
 * Maps a format code to a plain function pointer, so callers can pick a reader at run time without
 * knowing the format headers.
 */
#include "AudioReaders.h"

#include "AudioAAC.h"
#include "AudioAC3.h"
#include "AudioCDAtrack.h"
#include "AudioDTS.h"
#include "AudioFLAC.h"
#include "AudioMonkey.h"
#include "AudioMP4.h"
#include "AudioMPEG.h"
#include "AudioMPEGplus.h"
#include "AudioOgg.h"
#include "AudioOptimFrog.h"
#include "AudioTTA.h"
#include "AudioTwinVQ.h"
#include "AudioWAV.h"
#include "AudioWAVPack.h"
#include "AudioWMA.h"

TAudioReader ReaderOfFormat(TAudioFormat Format)
{
    // A new format needs its own case here; any code without one falls to the default, so the
    // result has to be tested for nullptr before it is called.
    switch (Format) {
    case afMPEG: return ReadMPEG;
    case afWMA: return ReadWMA;
    case afMP4: return ReadMP4;
    case afFLAC: return ReadFLAC;
    case afOGG: return ReadOgg;
    case afTwinVQ: return ReadTwinVQ;
    case afMonkey: return ReadMonkey;
    case afWAVPack: return ReadWAVPack;
    case afWav: return ReadWAV;
    case afAC3: return ReadAC3;
    case afAAC: return ReadAAC;
    case afDTS: return ReadDTS;
    case afTTA: return ReadTTA;
    case afOptimFrog: return ReadOptimFrog;
    case afCDATrack: return ReadCDAtrack;
    case afMPEGplus: return ReadMPEGplus;
    default: return nullptr;
    }
}
