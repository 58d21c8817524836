#pragma once
// The folders a tree page makes of a set of items, for the move/copy dialog's grouping by the
// structure of a tree page: the page is built over the items and opened all the way down;
// each node without children is one folder, named by the titles from the top level to it.
// Also the pages a user may choose for it (every page but the built-in page of play lists).
//
// Thread rules: main thread (builds a catalogue tree).

#include "filework/ui/KXMoveCopyPlan.h"

#include <vector>

class TCustomKXDocument;

std::vector<TMoveCopyLeaf> TreePageLeaves(TCustomKXDocument& document, int pageIndex, const TDBFieldIDList& items);

struct TTreePageChoice
{
    int Index = 0; // into the document's tree pages
    QString Name;
    int ImageIndex = -1;
};
std::vector<TTreePageChoice> GroupingTreePages(const TCustomKXDocument& document);
