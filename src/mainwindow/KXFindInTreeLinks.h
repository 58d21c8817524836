#pragma once
// The info bar's find-in-tree links, without widgets: one per page of the main tree's page
// control, from the last page to the first, leaving out the control's special pages (the
// play-list and filter pages, tags 1 and 2).
//
// Thread rules: main thread (reads the document's tree pages).

#include "util/KXBaseList.h"

#include <QString>

#include <vector>

class TKXTreePagesList;

struct TKXFindInTreeLink
{
    int PageTab = 0;    // the page's position in the page control
    int PageIndex = 0;  // the tree page it shows
    QString Name;
    QString Description;
    int ImageIndex = -1;
};

// shownPages: the tree pages of the page control, in tab order.
std::vector<TKXFindInTreeLink> FindInTreeLinks(const TKXTreePagesList& pages, const TBaseList& shownPages);
