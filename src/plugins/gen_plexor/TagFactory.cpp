#include "TagFactory.h"

#include "TagID3v1.h"
#include "TagID3v2.h"

std::unique_ptr<TTagBase> CreateTag(TTagKind Kind)
{
    switch (Kind) {
    case tkID3v1: return std::make_unique<TTagID3v1>();
    case tkID3v2: return std::make_unique<TTagID3v2>();
    default: return nullptr;
    }
}
