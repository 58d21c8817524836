#pragma once
// TKXTreeDelegate: paints the nodes of a catalogue tree view: the node's image (drawn greyed
// for a removable or optical disc that is not in its drive), the text with the found-text
// highlight, a fading line under nodes whose level asks for one, and cover rows (cover,
// bold title, rating strip, statistics text), whose size it also gives.
//
// Thread rules: main thread only.
#include "views/list/FixVirtualStringTree.h"

class TKXTreeNode;
class TKXTreeView;

class TKXTreeDelegate : public TFixItemDelegate
{
public:
    explicit TKXTreeDelegate(TKXTreeView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Whether the node's image is drawn greyed: a disc drive node whose first record's disc
    // is not inserted.
    bool GreyedImage(const TKXTreeNode& node) const;
    // The width a cover row needs (cached in the node's height-independent cache).
    int CoverRowWidth(const TKXTreeNode& node, const QFont& font) const;

private:
    void PaintNode(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PaintCoverRow(QPainter* painter, const QStyleOptionViewItem& option, TKXTreeNode& node) const;
    void PaintSeparator(QPainter* painter, const QStyleOptionViewItem& option) const;
    TKXTreeView* FView;
    mutable QHash<const TKXTreeNode*, int> FWidths;
};
