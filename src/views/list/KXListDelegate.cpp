/*
 * Styles and paints one list cell at a time, taking the record, the work mode and the pointer
 * state from the owning list on every call. Font and colour choices are made in initStyleOption,
 * which PaintCell runs on its own copy of the option before drawing panel, text and focus frame.
 * In play-list mode paint then lays the cell's control over that result. The one state kept here
 * is a small cache of check box pictures, filled from const paint calls and therefore mutable.
 */
#include "views/list/KXListDelegate.h"

#include "catalogue/KXDataBase.h"
#include "controls/RateTrackbar.h"
#include "views/list/KXList.h"
#include "views/list/KXListCellControls.h"
#include "views/list/KXListImages.h"
#include "views/list/KXProfileColors.h"
#include "views/models/KXListModel.h"

#include <QApplication>
#include <QPainter>

TKXListDelegate::TKXListDelegate(TKXList* list) : TFixItemDelegate(list), FList(list) {}

void TKXListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    TFixItemDelegate::initStyleOption(option, index);
    const TDBFieldID item = FList->GetNodeID(index);
    TKXDataBase* db = FList->DataBase();
    // A row without a record, or a list without a database, keeps the plain style of the base
    // class.
    if (!item || !db)
        return;
    const TKXProfileColors& colors = ListProfileColors();
    if (FList->IsNowPlayingRow(index)) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, colors.clKXPlayningColor);
    }
    // Tested after the now-playing rule, so a playing row whose link is broken keeps the bold font
    // but ends up in the not-available colour.
    if (db->BrokenLink(item))
        option->palette.setColor(QPalette::Text, colors.clKXNotAvaliableFontColor);
    // The list's palette has the colour already; setting it again would copy the palette.
    const QPalette& palette = option->palette;
    if (palette.color(QPalette::Active, QPalette::HighlightedText) != colors.clKXSelectedText
        || palette.color(QPalette::Inactive, QPalette::HighlightedText) != colors.clKXSelectedText
        || palette.color(QPalette::Disabled, QPalette::HighlightedText) != colors.clKXSelectedText)
        option->palette.setColor(QPalette::HighlightedText, colors.clKXSelectedText);
    const TKXListHotState& hot = FList->HotState();
    // Row and column are both compared, so the underline falls on a single cell and not on the
    // whole hot row.
    if (hot.FHotShearch && hot.FMouseInTextArea && QModelIndex(hot.FULNodeBuf).row() == index.row()
        && FList->HotSearchColumn() == index.column())
        option->font.setUnderline(true);
    if (FList->WorkMode() == wmEditor)
        FList->StyleEditorCell(option, index);
}

void TKXListDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The caller's option is const and lacks this cell's text, font and colours, so a copy is
    // filled in.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)) {
        // Icons and check indicators need the full item layout. The caller's option is handed on,
        // not opt, which has been initialised already.
        TFixItemDelegate::PaintCell(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        const QRect textRect = CellTextRect(opt);
        // Disabled wins over inactive, so a disabled cell looks the same whether or not its window
        // has the focus.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        TextCache().Draw(*painter, textRect, opt.displayAlignment, opt.text, opt.textElideMode);
        painter->restore();
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the common part (rect, state, palette, font metrics); the option keeps its
        // own type, by which styles recognise a focus rectangle.
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(QPalette::Normal, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

void TKXListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TFixItemDelegate::paint(painter, option, index);
    if (FList->WorkMode() == wmPlayList)
        PaintControl(painter, option, index);
}

QSize TKXListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = TFixItemDelegate::sizeHint(option, index);
    // The width stays the base's; the height ignores the cell's content, so one long or tall text
    // cannot make its row differ from the others.
    size.setHeight(FList->DefaultNodeHeight());
    return size;
}

void TKXListDelegate::PaintControl(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int32_t field = index.data(TKXListModel::FieldRole).toInt();
    const TKXCellControlKind kind = CellControlOfField(field);
    const TDBFieldID item = FList->GetNodeID(index);
    TKXDataBase* db = FList->DataBase();
    if (kind == cckNone || !item || !db)
        return;
    const TKXListHotState& hot = FList->HotState();
    // Hotness is first decided per row; each control below also asks whether the pointer is over
    // that very control.
    const bool hotRow = QModelIndex(hot.PrevHot).row() == index.row() && hot.PrevHot.isValid();
    switch (kind) {
    case cckRate: {
        const QImage& checked = ListRateChecked();
        const QRect strip = CenteredControlRect(option.rect, checked.width());
        // A hot value of 0 stands for no pointer over the strip, so the stored rating is passed
        // along with it in every case.
        DrawRateStrip(checked, ListRateUnchecked(), *painter, db->Rate(item),
                      hotRow && hot.FMouseInRateControl ? hot.HotRateValue : 0, strip);
        break;
    }
    case cckFlag: {
        const QImage& checked = ListFlagChecked();
        DrawFlagMark(checked, ListFlagUnchecked(), *painter, db->UserFlag(item), hotRow && hot.FMouseInFlagControl,
                     CenteredControlRect(option.rect, checked.width()));
        break;
    }
    case cckCheck: {
        QStyleOptionViewItem box = option;
        const QRect column = CenteredControlRect(option.rect, ListCheckBoxSize);
        // Centres the square vertically by halving the spare height: a column 22 pixels high and a
        // box of 16 would leave 3 pixels above it.
        box.rect = QRect(column.left(), column.top() + (column.height() - ListCheckBoxSize) / 2, ListCheckBoxSize,
                         ListCheckBoxSize);
        const bool checked = FList->GetDBText(index, index.column(), true) == QStringLiteral("1");
        // The option's state describes the whole cell, so its check and hover bits are cleared
        // first; otherwise On and Off could both be set, or the box look hot when the pointer is
        // elsewhere in the cell.
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_MouseOver);
        box.state |= checked ? QStyle::State_On : QStyle::State_Off;
        if (hotRow && hot.FMouseInCheck == TFields(field))
            box.state |= QStyle::State_MouseOver;
        painter->drawPixmap(box.rect.topLeft(), CheckBoxPicture(box, painter->device()->devicePixelRatioF()));
        break;
    }
    case cckNone:
        break;
    }
}

// The returned reference points into the hash and holds only until the next call, which may insert
// or clear; PaintControl draws from it at once.
const QPixmap& TKXListDelegate::CheckBoxPicture(const QStyleOptionViewItem& box, qreal pixelRatio) const
{
    const QWidget* widget = box.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Laid out without padding, so that equal boxes give equal bytes.
    struct
    {
        quint64 Style;
        qint64 Palette;
        qreal Ratio;
        quint32 State;
        qint32 Width;
        qint32 Height;
        // Brings the fields to 8 + 8 + 8 + 4 + 4 + 4 + 4 = 40 bytes, a multiple of 8, so no
        // padding with undefined content gets into the key.
        qint32 Unused;
    } const what{quint64(quintptr(style)), qint64(box.palette.cacheKey()), pixelRatio, quint32(box.state),
                 box.rect.width(), box.rect.height(), 0};
    static_assert(sizeof what == 40);
    const QByteArray key(reinterpret_cast<const char*>(&what), sizeof what);
    auto found = FCheckBoxes.constFind(key);
    if (found != FCheckBoxes.cend())
        return *found;
    // Each new palette, state or pixel ratio adds an entry, so the cache is emptied when it holds
    // 64; pictures still needed are simply drawn again.
    if (FCheckBoxes.size() >= 64)
        FCheckBoxes.clear();
    // Sized in device pixels: a 16 pixel box at a ratio of 1.5 gives a picture of 24, which the
    // ratio set next maps back to 16.
    QPixmap picture(box.rect.size() * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionViewItem at = box;
    at.rect = QRect(QPoint(0, 0), box.rect.size());
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &at, &painter, widget);
    // Painting ends before the picture is copied into the hash, as a pixmap should not be shared
    // while a painter is active on it.
    painter.end();
    return *FCheckBoxes.insert(key, picture);
}
