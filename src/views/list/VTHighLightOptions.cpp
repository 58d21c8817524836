/*
 * Finds the occurrences of a search text, clips them to the visible part of a string and keeps the
 * options that control highlighting. Setters return early on an unchanged value, so only real
 * changes make the owning view repaint.
 */
#include "views/list/VTHighLightOptions.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

std::vector<int> FindHighLightMatches(const QString& text, const QString& what, bool caseSens, bool firstOnly)
{
    std::vector<int> positions;
    // An empty search text would match everywhere without advancing, and the loop below would not
    // end.
    if (what.isEmpty())
        return positions;
    const Qt::CaseSensitivity sensitivity = caseSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (firstOnly) {
        if (text.startsWith(what, sensitivity))
            positions.push_back(1);
        return positions;
    }
    // Positions count from 1 and matches do not overlap, since the search resumes after each
    // match: "aa" in "aaaa" gives 1 and 3.
    for (qsizetype at = text.indexOf(what, 0, sensitivity); at >= 0; at = text.indexOf(what, at + what.size(), sensitivity))
        positions.push_back(int(at) + 1);
    return positions;
}

std::vector<THighLightSpan> VisibleHighLightSpans(const std::vector<int>& matches, int length, int visibleLength)
{
    std::vector<THighLightSpan> spans;
    for (int position : matches) {
        const int start = position - 1;
        // Clips a match to the visible characters. With length 4 and 6 visible, position 5 gives
        // start 4 and 2 shown characters; position 8 gives -1 and is dropped.
        const int shown = std::min(start + length, visibleLength) - start;
        if (start >= 0 && shown > 0)
            spans.push_back({start, shown, position});
    }
    return spans;
}

TVTHighLightOptions::TVTHighLightOptions(QAbstractItemView* owner) : FOwner(owner) {}

void TVTHighLightOptions::RepaintOwner() const
{
    if (FOwner)
        FOwner->viewport()->update();
}

void TVTHighLightOptions::SetCaseSens(bool value)
{
    if (FCaseSens == value)
        return;
    FCaseSens = value;
    RepaintOwner();
}

void TVTHighLightOptions::SetHighLightText(const QString& value)
{
    if (FHighLightText == value)
        return;
    FHighLightText = value;
    FHighLightTextUpper = value.toUpper();
    RepaintOwner();
}

void TVTHighLightOptions::SetSelectionOnly(bool value)
{
    if (FSelectionOnly == value)
        return;
    FSelectionOnly = value;
    RepaintOwner();
}

void TVTHighLightOptions::SetNeedHighLight(bool value)
{
    if (FNeedHighLight == value)
        return;
    FNeedHighLight = value;
    RepaintOwner();
}

void TVTHighLightOptions::SetFirstOnly(bool value)
{
    if (FFirstOnly == value)
        return;
    FFirstOnly = value;
    RepaintOwner();
}

void TVTHighLightOptions::SetHLFocusPos(int value)
{
    if (FHLFocusPos == value)
        return;
    FHLFocusPos = value;
    if (!FOwner)
        return;
    // Only the focused cell is repainted, not the whole viewport; with no current cell nothing is.
    const QModelIndex focused = FOwner->currentIndex();
    if (focused.isValid())
        FOwner->update(focused);
}

bool TVTHighLightOptions::NodeNeedsHighLight(const QModelIndex& index) const
{
    if (!NeedHighLight())
        return false;
    return !FSelectionOnly || NodeHighLightSelected(index);
}

bool TVTHighLightOptions::NodeHighLightSelected(const QModelIndex& index) const
{
    // Qt reports a row as selected only when the whole row is, so a single selected cell does not
    // count. Without an owner or a selection model the answer is false.
    return FOwner && FOwner->selectionModel() && FOwner->selectionModel()->isRowSelected(index.row(), index.parent());
}
