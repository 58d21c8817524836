#pragma once
// What a catalogue tree's selection stands for, without its widget: the records under the
// selected nodes, the kind code a list filling gets from them, the "\"-separated paths of
// node titles that history and find use, the path of a record's node, and the file-system
// path of a folders-page node.
//
// A title may itself hold "\" (an artist "AC\DC"), so a path is matched against the titles
// themselves: a node matches when its title is the path's next part up to a "\" or the end;
// of several matching titles the longest wins. Paths keep their plain form for history.
//
// Thread rules: main thread only.
#include "items/KXIDLists.h"

#include <QString>

#include <cstdint>

class TBaseKXTree;
class TKXTreeNode;
class TKXTreeNodes;

// The statistics text of a cover row: the record count, then duration and size.
extern const QString AdTxtFmt;
// The title of a filling made of no node or several nodes, and its image.
extern const QString MultiSelectionTitle;
constexpr int MultiSelectionImage = 37;

// 'M' no node, 'P' several, 'O' one template-level node, else the node's kind's low byte.
uint8_t SelectionKindCode(const TKXTreeNodes& nodes);

// The records of the selected nodes in selection order; duplicates go when several nodes are
// selected, for a play-list folder and on the filters page. Filter nodes get their records
// here, on first use, from the tree's records (top level) or their parent's.
TDBFieldIDList TreeSelectedItems(TBaseKXTree& tree);

// The column-0 texts of node and its ancestors from the top, each followed by "\"; empty for
// none or the root.
QString TreeNodePath(const TKXTreeNode* node);

// Walks path from the top level and returns the deepest node it matches (nil when even the
// first part matches nothing); expands the nodes on the way that have more parts after them.
// Case follows each level's CaseSens (with case without a document or below the last level).
TKXTreeNode* FindTreePath(TBaseKXTree& tree, const QString& path);

// Whether the record belongs to the tree: in its records and passing its page's filter.
bool ItemBelongsToTree(TBaseKXTree& tree, TDBFieldID item);
// The path FindTreePath takes to the record's node.
QString ItemTreePath(TBaseKXTree& tree, TDBFieldID item);

// A drive ("C:") or folder node's file-system path; empty for other nodes. The node of the
// files lying directly in a folder gives its folder's path.
QString TreeNodeFilePath(const TKXTreeNodes& nodes, const TKXTreeNode* node);

// A cover row's statistics text over fmt; computes and keeps the node's statistics snapshot
// (the rating strip reads it), anew on every call so that changed ratings show.
QString AdditionalNodeText(TBaseKXTree& tree, TKXTreeNode* node, const QString& fmt);
