#pragma once
// Makes the tag object of a tag kind. A kind whose tag object is not part of the plug-in yet
// gives nullptr, and audio files of formats that carry it simply have no such slot.

#include "TagBase.h"

#include <memory>

std::unique_ptr<TTagBase> CreateTag(TTagKind Kind);
