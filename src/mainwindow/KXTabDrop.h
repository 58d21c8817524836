#pragma once
// What rows dragged onto the page tabs' strip do: the strip's part of the decision, apart from
// the widgets.
//
// Thread rules: none (no state).

#include <Qt>

enum class TTabDropEffect { tdeNone, tdeCopy, tdeMove };

// hasSource: a drag of the program's own rows is under way; ontoOwnList: the tab under the
// mouse shows the list the drag started from; shiftOnly: exactly Shift and the left button are
// held; sourceIsList: the drag started in a catalogue list (not a tree).
TTabDropEffect TabDropEffect(bool hasSource, bool ontoOwnList, bool shiftOnly, bool sourceIsList);
