#pragma once
// The group marks of a sorted filling: runs of equal values in the sort column form groups.
// Only visible entries take part; the first visible one opens the first group (its marks are
// 0), and each later visible entry that differs from the previous visible one starts a group
// (kxgmGroupStart), flips the odd-group bit (kxgmOddGroup) and closes the previous group
// (kxgmGroupEnd on the previous visible entry). Hidden entries get 0.
//
// Entries are equal by the catalogue's case-sensitive equality of the sort field, or, for a
// template column, when their rendered texts are equal with case. A comparison that raises
// counts as equal and the walk goes on.
//
// Thread rules: reads the catalogue: on the main thread freely, on a worker under its read
// lock.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TKXDataBase;

// Tells whether two entries belong to one group.
using TGroupEqual = std::function<bool(TDBFieldID previous, TDBFieldID current)>;

TGroupEqual FieldGroupEqual(const TKXDataBase& db, TFields field);
// Renders each item once: the previous text is kept for the next comparison.
TGroupEqual TemplateGroupEqual(const TKXDataBase& db, const QString& templ);

std::vector<uint8_t> ComputeGroupMarks(const TDBFieldIDList& items, const std::function<bool(int entry)>& visible,
                                       const TGroupEqual& equal, const bool& abortFlag);
