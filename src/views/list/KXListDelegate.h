#pragma once
// TKXListDelegate: paints the cells of a catalogue list. Over the base's text and found-text
// highlight it gives the now-playing row a bold font in the playing colour, records whose file
// is missing the not-available colour, selected cells the selected-text colour (later rules
// win) and underlines the hot-search cell; in play-list mode it draws the in-cell controls:
// the rating strip, the user-flag mark and the Hiden and NL check boxes, hot under the pointer.
//
// Thread rules: main thread only.

#include "views/list/FixVirtualStringTree.h"

#include <QHash>
#include <QPixmap>

class TKXList;

class TKXListDelegate : public TFixItemDelegate
{
public:
    explicit TKXListDelegate(TKXList* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Rows as high as the list's mode wants them (editor mode leaves room for the cell editor).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // A cell of plain text (no icon) is drawn straight: the style's panel and focus frame, the
    // text elided once; the style's own item painting lays every text out, which costs most of
    // a frame of a long list.
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintControl(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The style's check box of box's state, size and colours, drawn once into a picture: a
    // style draws every box of every frame anew from gradients.
    const QPixmap& CheckBoxPicture(const QStyleOptionViewItem& box, qreal pixelRatio) const;

    TKXList* FList;
    mutable QHash<QByteArray, QPixmap> FCheckBoxes;
};
