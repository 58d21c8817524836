/*
 * Turns the titles at a tree's top level into the letters of its filter, and tests single nodes
 * against one chosen letter. Both use the same upper-cased first character, so a caption can be
 * compared directly with a title.
 */
#include "views/tree/TreeLetterFilter.h"

#include "views/models/KXTreeNodes.h"

namespace {

QString FirstLetter(const QString& title)
{
    return title.isEmpty() ? QString() : title.left(1).toUpper();
}

} // namespace

TTreeLetters CollectTreeLetters(const TKXTreeNodes& nodes, const std::function<bool(int row)>& hidden)
{
    TTreeLetters result;
    const TKXTreeNode* root = nodes.Root();
    for (int row = 0; row < root->ChildCount(); ++row) {
        const QString letter = FirstLetter(root->Child(row)->Data.Title);
        const bool isHidden = hidden && hidden(row);
        result.AnyHidden = result.AnyHidden || isHidden;
        if (letter.isEmpty())
            continue;
        // Later rows overwrite earlier ones: with A hidden and B and C shown, C remains.
        if (!isHidden)
            result.ChosenLetter = letter;
        if (!result.Letters.contains(letter, Qt::CaseInsensitive))
            result.Letters << letter;
    }
    result.Letters.sort(Qt::CaseInsensitive);
    // While nothing is hidden no letter counts as chosen, so the candidate is dropped.
    if (!result.AnyHidden)
        result.ChosenLetter.clear();
    return result;
}

bool TreeLetterShows(const TKXTreeNode& node, const QString& letter, bool all)
{
    return all || node.Data.Title.isEmpty() || FirstLetter(node.Data.Title) == letter;
}
