/*
 * Measures and paints tree nodes in two layouts: ordinary rows, with an image before the base
 * class's text, and cover rows drawn piece by piece. The measuring and painting sides use the same
 * margins, image width and cover width, so a change to one layout must be made in both. Cover row
 * widths are costly to work out and are kept in FWidths by node address until the model resets or
 * removes rows.
 */
#include "views/tree/ui/KXTreeDelegate.h"

#include "views/tree/ui/KXTreeSelection.h"
#include "views/tree/ui/KXTreeView.h"

#include "views/document/KXCoverCashe.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXListImages.h"
#include "views/list/KXProfileColors.h"
#include "views/models/KXTreeModel.h"

#include "catalogue/KXDataBase.h"
#include "controls/KXImageList.h"
#include "controls/RateTrackbar.h"
#include "controls/TreeSeparator.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int RemovableDiscImage = 39;
constexpr int CdRomImage = 40;
constexpr int TextFlags = Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;
} // namespace

TKXTreeDelegate::TKXTreeDelegate(TKXTreeView* view) : TFixItemDelegate(view), FView(view)
{
    // A rebuilt tree has new nodes: the cached widths go with the old ones.
    connect(&view->Model(), &QAbstractItemModel::modelReset, this, [this] { FWidths.clear(); });
    // Removal empties the whole cache, because a later node may be allocated at a freed node's
    // address and would inherit its width.
    connect(&view->Model(), &QAbstractItemModel::rowsRemoved, this, [this] { FWidths.clear(); });
}

bool TKXTreeDelegate::GreyedImage(const TKXTreeNode& node) const
{
    if (node.Data.NodeType != kxtnDriveName || !FView->DataSet() || node.Data.Item.empty())
        return false;
    // A drive node with another image keeps its normal colours, and the database is not asked
    // about its disc.
    if (node.Data.ImgIdx != RemovableDiscImage && node.Data.ImgIdx != CdRomImage)
        return false;
    return !FView->DataSet()->DataBase().Avaliable(node.Data.Item.front());
}

QSize TKXTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TKXTreeNode* node = FView->NodeAt(index);
    QSize size = TFixItemDelegate::sizeHint(option, index);
    // The same test as in paint, so a row measured as a cover row is also painted as one; the base
    // class's size is dropped here.
    if (FView->DataSet() && node && (node->Data.LevelViewFlags & lvfCoverRow))
        return {CoverRowWidth(*node, option.font), FView->CoverRowHeight()};
    // Two pixels go to the gaps around the image, as PaintNode shifts the text by the same amount.
    // A text of 100 by 18 with a 20 by 20 image gives 122 by 22.
    if (FView->Images())
        size = QSize(size.width() + FView->Images()->Width() + 2,
                     std::max(size.height(), FView->Images()->Height() + 2));
    return size;
}

int TKXTreeDelegate::CoverRowWidth(const TKXTreeNode& node, const QFont& font) const
{
    const auto cached = FWidths.constFind(&node);
    if (cached != FWidths.constEnd())
        return *cached;
    const int margin = TKXTreeView::TextMargin;
    QFont bold(font);
    bold.setBold(true);
    const int imageWidth = FView->Images() ? FView->Images()->Width() : 0;
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(node.Data.Title) + imageWidth + 2 * margin;
    const int rateWidth = ListRateChecked().width() + 2 * margin;
    const QString text = AdditionalNodeText(FView->Tree(), const_cast<TKXTreeNode*>(&node), AdTxtFmt);
    // The flags hold no word wrap, so lines break only where the text itself does, and the large
    // box yields the width of the longest line.
    const int textWidth = QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 10000), TextFlags, text).width()
        + 2 * margin;
    const int cover = FView->CoverCashe() ? FView->CoverCashe()->WidthWShadow() : 0;
    // The three parts stand below one another, so the widest decides. With a cover of 100, a
    // margin of 4 and parts of 150, 90 and 120, the row needs 100 + 8 + 150 = 258.
    const int width = cover + 2 * margin + std::max({titleWidth, rateWidth, textWidth});
    FWidths.insert(&node, width);
    return width;
}

void TKXTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TKXTreeNode* node = FView->NodeAt(index);
    if (!node)
        return;
    // The line is drawn before the row, so the row's own painting lies over it where they meet.
    if (node->Data.LevelViewFlags & lvfSeparator)
        PaintSeparator(painter, option);
    if (FView->DataSet() && (node->Data.LevelViewFlags & lvfCoverRow)) {
        // The style draws the row's background and selection from an option with emptied text;
        // otherwise the plain node text would show beneath the cover row.
        QStyleOptionViewItem panel(option);
        initStyleOption(&panel, index);
        panel.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &panel, painter, FView);
        PaintCoverRow(painter, option, *node);
        return;
    }
    PaintNode(painter, option, index);
}

void TKXTreeDelegate::PaintNode(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TKXTreeNode& node = *FView->NodeAt(index);
    TKXImageList* images = FView->Images();
    const int image = FView->NodeImageIndex(node);
    if (!images || image < 0) {
        TFixItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text(option);
    const int shift = images->Width() + 2;
    // With a 16 pixel image and a row starting at 40, the image covers 41 to 56 and the text
    // rectangle starts at 58.
    text.rect.setLeft(option.rect.left() + shift);
    // The row's panel spans the image too.
    QStyleOptionViewItem panel(option);
    initStyleOption(&panel, index);
    panel.text.clear();
    // QRect's right edge is inclusive, so the panel reaches the text rectangle's first column and
    // leaves no gap before it.
    panel.rect.setRight(option.rect.left() + shift);
    QApplication::style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, FView);
    images->Draw(*painter, image, option.rect.left() + 1, option.rect.top() + (option.rect.height() - images->Height()) / 2,
                 0, !GreyedImage(node));
    TFixItemDelegate::paint(painter, text, index);
}

void TKXTreeDelegate::PaintSeparator(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const int left = option.rect.left() + TKXTreeView::TextMargin;
    const int scrollWidth = FView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The length follows the viewport and not the row: 300 pixels with a 16 pixel scroll bar give
    // 252, whatever the node's depth. Only the start moves with the row's indent.
    const QRect line(left, option.rect.bottom() - 1, FView->viewport()->width() - 3 * scrollWidth, 1);
    DrawFadingLine(*painter, line, ListProfileColors().clKXDropMarkColor);
}

void TKXTreeDelegate::PaintCoverRow(QPainter* painter, const QStyleOptionViewItem& option, TKXTreeNode& node) const
{
    const int margin = TKXTreeView::TextMargin;
    const QRect r = option.rect;
    const int textLeft = r.left() + margin;
    const int coverWidth = FView->CoverCashe() ? FView->CoverCashe()->WidthWShadow() : 0;
    if (FView->CoverCashe()) {
        const QRect cover(textLeft, r.top(), coverWidth + margin, r.height());
        FView->CoverCashe()->DrawPicture(node.Data.Item, *painter, cover);
    }
    // The rectangle starts with no width and gets its right edge from the row. With the row at 20,
    // a margin of 4 and a cover of 100, the text area starts at 128.
    QRect area(textLeft + coverWidth + margin, r.top() + margin, 0, r.height() - margin);
    area.setRight(r.right());
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont bold(option.font);
    bold.setBold(true);
    painter->setFont(bold);
    const QFontMetrics metrics(bold);
    TKXImageList* images = FView->Images();
    const int textHeight = metrics.height();
    const bool withImage = images && node.Data.ImgIdx >= 0;
    // The title band fits the taller of text and image. Text of 15, an image of 16 and a margin of
    // 4 give 24, with the image 4 and the text 5 below the band's top.
    const int h = withImage ? std::max(textHeight, images->Height()) + 2 * margin : textHeight + 2 * margin;
    if (withImage)
        images->Draw(*painter, node.Data.ImgIdx, area.left(), area.top() + h / 2 - images->Height() / 2, 0, true);
    // The image's width is reserved even when this node has none, so titles line up and match the
    // width CoverRowWidth counted.
    const int titleLeft = area.left() + (images ? images->Width() : 0) + margin;
    painter->drawText(QRect(titleLeft, area.top() + h / 2 - textHeight / 2, area.right() - titleLeft, textHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, node.Data.Title);
    painter->setFont(option.font);
    area.setTop(area.top() + h);

    // The text's statistics refresh the node's rating before the strip reads it.
    const QString statistics = AdditionalNodeText(FView->Tree(), &node, AdTxtFmt);
    const QImage& checked = ListRateChecked();
    const QImage& unchecked = ListRateUnchecked();
    // A node without statistics gets a strip for rating 0, so the text below starts at the same
    // height as on rated nodes.
    const uint8_t rate = node.Data.ItemStatistics ? uint8_t(node.Data.ItemStatistics->Rate) : 0;
    DrawRateStrip(checked, unchecked, *painter, 0, rate,
                  QRect(area.left() + margin, area.top(), checked.width(), checked.height() + margin));
    area.setTop(area.top() + checked.height() + margin);
    painter->drawText(area.adjusted(margin, 0, 0, 0), TextFlags, statistics);
    painter->restore();
}
