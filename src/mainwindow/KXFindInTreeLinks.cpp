/*
 * Walks the shown tabs backwards and copies each usable page's details into a link.
 */
#include "mainwindow/KXFindInTreeLinks.h"

#include "browse/KXTreePages.h"

namespace {

bool IsSpecialPage(int32_t tag) { return tag == 1 || tag == 2; }

} // namespace

std::vector<TKXFindInTreeLink> FindInTreeLinks(const TKXTreePagesList& pages, const TBaseList& shownPages)
{
    std::vector<TKXFindInTreeLink> links;
    // The size is made signed first, so an empty list starts at -1 and the loop is skipped.
    for (int tab = int(shownPages.size()) - 1; tab >= 0; --tab) {
        const int index = shownPages[size_t(tab)];
        // With 5 pages, tabs {4, 0, 9} give links for tab 1 (page 0) and tab 0 (page 4); 9 is out
        // of range.
        if (index < 0 || index >= pages.Count())
            continue;
        const PKXTreePagePropertys page = pages.GetItem(index);
        if (!page || IsSpecialPage(page->Tag))
            continue;
        links.push_back({tab, index, page->Name, page->Description, page->ImageIndex});
    }
    return links;
}
