#pragma once
// What a drop onto a catalogue tree means, without the widget: whether a drag may drop on a
// node and with which effect, the values a drop onto a group node writes (the node's value
// and those of its group ancestors, with their old values kept for undo), and moving play
// lists into a play-list folder.
//
// Where the pointer is: onto the node itself, or beside it (above or below). A node's
// play-list path is the titles of the node and its ancestors from the top, each followed by
// "\"; the root's path is "\".
//
// Thread rules: main thread only.
#include "items/KXIDLists.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IKXControlWithDBItems;
class TCustomDBPlayList;
class TDBPlayLists;
class TKXDataBase;
class TKXDBUndoList;
class TKXTreeNode;
class TKXTreeNodes;

enum TTreeDropMode { tdmOnto, tdmBeside };

// The control a drag started from, as a drop onto a tree sees it.
struct TTreeDragSource
{
    IKXControlWithDBItems* Items = nullptr; // nil: no control, or one that shows no records
    bool IsCatalogueList = false;
    bool OnlyPlayLists = false; // a catalogue tree whose selection is play-list nodes only
    bool IsThisTree = false;
    // The control shows the records of another catalogue, whose IDs mean nothing here.
    bool OtherCatalogue = false;
};

struct TTreeDropAnswer
{
    bool Accept = false;
    bool Move = false;
};

// The group nodes of these fields take drops and write their value into the dropped records.
bool IsDropAssignableField(int32_t nodeType);

// kxPageIndex: the tree's page; haveDropFiles: the tree takes files from other programs
// (filesOffered: the drag carries some).
TTreeDropAnswer TreeDragOver(const TTreeDragSource& source, const TKXTreeNode* target, TTreeDropMode mode,
                             bool shift, int kxPageIndex, bool haveDropFiles, bool filesOffered);

QString PlayListFolderPath(const TKXTreeNodes& nodes, const TKXTreeNode* node);

// Writes, going up from target while the node is a group node of a drop-assignable field,
// the value of that field of the node's first record into every record of items, and returns
// the old values. Runs inside one catalogue update block (ended also when it fails).
std::unique_ptr<TKXDBUndoList> AssignValuesAlongPath(TKXDataBase& db, const TKXTreeNodes& nodes,
                                                     const TKXTreeNode* target, const TDBFieldIDList& items);

// Renames each play list into the folder of prefix (its last name part kept), in one batch of
// the collection; a list whose new name is taken stays where it is. Returns how many stayed.
int MovePlayListsToFolder(TDBPlayLists& lists, const QString& prefix, const std::vector<TCustomDBPlayList*>& moved);
