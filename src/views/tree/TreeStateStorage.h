#pragma once
// TTreeStateStorage: the expanded, selected and focused nodes of a catalogue tree remembered
// by the texts of the nodes on their path, with the scroll offset, so that a rebuilt tree can
// be opened as it was. Each level is a list of entries in tree order; an entry keeps a level
// of its own exactly when its node was expanded. A node's text is its column-0 text, so a
// title holding "\" (such as "AC\DC") is one entry like any other.
//
// Putting a state back matches each node with the first unmatched entry of the same text
// (with case) on its level, so equal texts are matched in their order; the entries are looked
// up by hash, so restoring many nodes stays linear. An entry whose text is gone is ignored,
// and nothing below it is looked for elsewhere.
//
// Stream (little-endian): OffSetXY X int32, Y int32, then a level block: count int32, then per
// entry the text (stream string), Selected byte, Focused byte, and a marker byte: 2 = the
// entry's own level block follows, anything else = nothing follows. Reading checks each count
// against the bytes left and stops at MaxTreeStateDepth levels and MaxTreeStateEntries
// entries, raising EKXError (the storage is then empty); write failures raise too.
//
// Thread rules: a storage is used by one thread at a time.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TBaseKXTree;
class TKXTreeNode;
class TKXStreamReader;
class TKXStreamWriter;

constexpr int MaxTreeStateDepth = 256;
constexpr int MaxTreeStateEntries = 4 * 1024 * 1024;

class TTreePathList;

struct TTreePathProp
{
    QString Path;
    bool Selected = false;
    bool Focused = false;
    std::unique_ptr<TTreePathList> Subitems; // present exactly when the node was expanded
};

class TTreePathList
{
public:
    int Count() const { return int(FItems.size()); }
    // Index of the new entry, which has no Subitems.
    int Add(const QString& path, bool selected, bool focused);
    TTreePathProp& GetItems(int index) { return FItems[size_t(index)]; }
    const TTreePathProp& GetItems(int index) const { return FItems[size_t(index)]; }
    void Clear() { FItems.clear(); }

    int WriteToStream(QIODevice& stream) const;
    int ReadFromStream(QIODevice& stream);

private:
    friend class TTreeStateStorage;
    void Write(TKXStreamWriter& out) const;
    void Read(TKXStreamReader& in, int depth, int& entries);

    std::vector<TTreePathProp> FItems;
};

class TTreeStateStorage
{
public:
    TTreeStateStorage() = default;

    // Remembers the tree's state; a tree without nodes leaves the storage as it is.
    void Snapshot(const TBaseKXTree& tree);
    // Puts the state onto the tree: expands what was expanded (building it), and unless
    // expandOnly selects and focuses what was; the tree's selection and focus are cleared
    // first. Ends by scrolling the tree to the remembered offset.
    void UpdateTree(TBaseKXTree& tree, bool expandOnly);
    void Assign(const TTreeStateStorage& source);
    bool IsEmpty() const { return FStorageList.Count() == 0; }

    int WriteToStream(QIODevice& stream) const;
    int ReadFromStream(QIODevice& stream); // empties the storage first

    const TTreePathList& StorageList() const { return FStorageList; }
    QPoint OffSetXY;

private:
    void SnapshotLevel(const TBaseKXTree& tree, const TKXTreeNode* parent, TTreePathList& list);
    void MatchLevel(TBaseKXTree& tree, TKXTreeNode* parent, const TTreePathList& list);

    TTreePathList FStorageList;
    bool FExpandOnly = false;
};
