#include "TagFactory.h"

#include "TagID3v1.h"

std::unique_ptr<TTagBase> CreateTag(TTagKind Kind)
{
    switch (Kind) {
    case tkID3v1: return std::make_unique<TTagID3v1>();
    default: return nullptr;
    }
}
