/*
 * Turns a tag kind into a new object that the caller owns. tkWMA and tkExWMA share one class, told
 * apart by its constructor argument; a kind without a case gives nullptr, so test the result.
 */
#include "TagFactory.h"

#include "TagAPE.h"
#include "TagID3v1.h"
#include "TagID3v2.h"
#include "TagMP4.h"
#include "TagTwinVQ.h"
#include "TagVorbis.h"
#include "TagWMA.h"

std::unique_ptr<TTagBase> CreateTag(TTagKind Kind)
{
    switch (Kind) {
    case tkID3v1: return std::make_unique<TTagID3v1>();
    case tkID3v2: return std::make_unique<TTagID3v2>();
    case tkAPE: return std::make_unique<TTagAPE>();
    case tkVorbis: return std::make_unique<TTagVorbis>();
    case tkTwinVQ: return std::make_unique<TTagTwinVQ>();
    case tkWMA: return std::make_unique<TTagWMA>(false);
    case tkExWMA: return std::make_unique<TTagWMA>(true);
    case tkMp4: return std::make_unique<TTagMp4>();
    default: return nullptr;
    }
}
