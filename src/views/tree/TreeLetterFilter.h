#pragma once
// The letter filter of a tree's top level, without its bar: the letters the top-level nodes
// start with, which letter the bar shows as chosen, and whether a top-level node passes the
// chosen letter. A node without a title always passes, so that "no value" groups stay
// reachable whatever letter is chosen.
//
// Thread rules: main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class TKXTreeNode;
class TKXTreeNodes;

struct TTreeLetters
{
    QStringList Letters;   // upper-cased first characters, sorted, each once (case ignored)
    QString ChosenLetter;  // the last shown node's letter, when some node is hidden
    bool AnyHidden = false;
};

// hidden tells whether the top-level node of a row is hidden now.
TTreeLetters CollectTreeLetters(const TKXTreeNodes& nodes, const std::function<bool(int row)>& hidden);

// letter: a button's caption; all: the button that shows every node.
bool TreeLetterShows(const TKXTreeNode& node, const QString& letter, bool all);
