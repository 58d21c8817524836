#pragma once
// The quick search of the main window over the whole catalogue: the finder's result goes into
// the main list as a search result with the found text highlighted, and the text into the
// history. A mode item searches once in its own mode and puts the finder's mode back, also
// when the search fails. Nothing found, or a search that cannot run (a regular expression
// that does not compile), is told by a toast and leaves the list as it was.
//
// Thread rules: main thread only.

#include "browse/KXFinder.h"
#include "mainwindow/KXQuickFindHistory.h"

#include <functional>

class TKXList;

class TKXQuickFind
{
public:
    static constexpr int FoundImageIndex = 104;

    explicit TKXQuickFind(TKXFinder& finder) : FFinder(finder) {}

    // The list a search result goes into; nil: the result is not shown.
    std::function<TKXList*()> MainList;
    // A toast with a picture of the toast images.
    std::function<void(const QString& text, int imageIndex)> Toast;
    // After the finder's mode changed for good: the bold mark follows it.
    std::function<void()> OnModeChanged;
    // After a successful search: the drop-down list takes the whole history.
    std::function<void()> OnHistoryChanged;

    TKXFinder& Finder() const { return FFinder; }
    TKXQuickFindHistory& History() { return FHistory; }

    // False when nothing was found or the value was empty.
    bool QuickFind(const QString& value);
    bool QuickFindInMode(const QString& value, TFinderWorkMode mode);
    void ApplyFinderSettings(const TFieldSet& fieldSet, int mode, bool caseSens);

    // The history between runs, one value a line under the key (values "1", "2", ...).
    void LoadHistory(const QString& regKey);
    void SaveHistory(const QString& regKey) const;

    static QString NotFoundText(const QString& value);

private:
    void ShowFound(TKXList& list, const TDBFieldIDList& found, const QString& value);
    void TellUser(const QString& text, int imageIndex) const;

    TKXFinder& FFinder;
    TKXQuickFindHistory FHistory;
};
