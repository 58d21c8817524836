#include "AudioReaders.h"

#include "AudioFLAC.h"
#include "AudioMP4.h"
#include "AudioMonkey.h"
#include "AudioMPEG.h"
#include "AudioOgg.h"
#include "AudioTwinVQ.h"
#include "AudioWAVPack.h"
#include "AudioWMA.h"

TAudioReader ReaderOfFormat(TAudioFormat Format)
{
    switch (Format) {
    case afMPEG: return ReadMPEG;
    case afWMA: return ReadWMA;
    case afMP4: return ReadMP4;
    case afFLAC: return ReadFLAC;
    case afOGG: return ReadOgg;
    case afTwinVQ: return ReadTwinVQ;
    case afMonkey: return ReadMonkey;
    case afWAVPack: return ReadWAVPack;
    default: return nullptr;
    }
}
