#include "AudioReaders.h"


TAudioReader ReaderOfFormat(TAudioFormat Format)
{
    switch (Format) {
    default: return nullptr;
    }
}
