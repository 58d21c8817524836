#pragma once
// The IDs of a list without repeats, the first occurrence kept, in order.

#include "items/KXIDLists.h"

TDBFieldIDList WithoutDuplicates(const TDBFieldIDList& ids);
