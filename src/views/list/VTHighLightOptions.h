#pragma once
// TVTHighLightOptions: what a catalogue list or tree highlights inside its cell texts (the
// text found by find or filter), and FindHighLightMatches, where in one text it shows.
//
// Matches: every occurrence of the text, the next one sought after the end of the previous
// (so "aa" in "aaaa" is found at 1 and 3), exactly or comparing upper-case forms; with
// FirstOnly only a match at the very start of the text counts. An empty text never matches.
// Positions are 1-based, as HLFocusPos is.
//
// Thread rules: main thread only.

#include <QModelIndex>
#include <QString>

#include <vector>

class QAbstractItemView;

std::vector<int> FindHighLightMatches(const QString& text, const QString& what, bool caseSens, bool firstOnly);

// The part of each match (1-based positions, length characters each) that shows when only the
// first visibleLength characters of the text are drawn (an elided text: the rest is behind the
// ellipsis). Spans are 0-based {start, length}; a match wholly behind the ellipsis is dropped.
struct THighLightSpan
{
    int Start = 0;
    int Length = 0;
    int Position = 0; // the match's 1-based position
};
std::vector<THighLightSpan> VisibleHighLightSpans(const std::vector<int>& matches, int length, int visibleLength);

class TVTHighLightOptions
{
public:
    explicit TVTHighLightOptions(QAbstractItemView* owner);
    virtual ~TVTHighLightOptions() = default;

    QAbstractItemView* Owner() const { return FOwner; }

    bool CaseSens() const { return FCaseSens; }
    void SetCaseSens(bool value);
    const QString& HighLightText() const { return FHighLightText; }
    const QString& HighLightTextUpper() const { return FHighLightTextUpper; }
    void SetHighLightText(const QString& value);
    bool SelectionOnly() const { return FSelectionOnly; }
    void SetSelectionOnly(bool value);
    // True only while the flag is set and there is a text to highlight.
    bool NeedHighLight() const { return FNeedHighLight && !FHighLightText.isEmpty(); }
    void SetNeedHighLight(bool value);
    bool FirstOnly() const { return FFirstOnly; }
    void SetFirstOnly(bool value);
    // The current match of the focused cell (1-based; 0 or less: none); repaints that row.
    int HLFocusPos() const { return FHLFocusPos; }
    void SetHLFocusPos(int value);
    // After painting the focused cell: the middle x of its current match, -1 when none.
    int InFocus() const { return FInFocus; }
    void SetInFocus(int value) { FInFocus = value; }

    // Whether a cell shows matches, and whether they are drawn in the selection's colours.
    virtual bool NodeNeedsHighLight(const QModelIndex& index) const;
    virtual bool NodeHighLightSelected(const QModelIndex& index) const;

    std::vector<int> Matches(const QString& text) const
    {
        return FindHighLightMatches(text, FHighLightText, FCaseSens, FFirstOnly);
    }

private:
    void RepaintOwner() const;

    QAbstractItemView* FOwner;
    bool FCaseSens = false;
    QString FHighLightText;
    QString FHighLightTextUpper;
    bool FSelectionOnly = false;
    bool FNeedHighLight = false;
    bool FFirstOnly = false;
    int FHLFocusPos = 0;
    int FInFocus = -1;
};
