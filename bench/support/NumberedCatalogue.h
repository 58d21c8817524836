#pragma once
// A plain catalogue for benchmarks that need items, not a realistic collection: item i is
// "C:\Music\Artist <i % 300>\Album <i % 1200>\<i> - Song.mp3" with that artist, album, the
// title "Песня номер <i>" and a duration of 180 + i % 240 seconds; Fill sets whatever else
// a benchmark reads. Built in one update; the caller owns the result.

#include "catalogue/KXDataBase.h"

#include <functional>

TKXDataBase* NewNumberedCatalogue(int itemCount, const std::function<void(TKXDataBase&, TDBFieldID, int)>& fill);
