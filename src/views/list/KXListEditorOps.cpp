// Editor-mode operations on the list's selected cells and the list's find and replace.
#include "views/list/KXList.h"

int TKXList::SelectedColumnCount() const
{
    int count = 0;
    for (bool selected : FSelectedColumns)
        count += selected ? 1 : 0;
    return count;
}

void TKXList::emClearSelection() {}

void TKXList::ProcessStringInSelection(const std::vector<uint8_t>&) {}

void TKXList::StringCut(int, int, bool) {}

bool TKXList::SwithFields() { return false; }

void TKXList::FormatPaste(const QString&, int, int) {}

void TKXList::AutoFill(const TFieldSet&, bool) {}

bool TKXList::DoFnToTag(const QString&, TFields, bool, bool) { return true; }

void TKXList::DoFind() {}

void TKXList::DoFindReplace() {}

bool TKXList::FindNext() { return false; }
