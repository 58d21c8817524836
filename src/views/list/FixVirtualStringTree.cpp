/*
 * A tree view base that adds a delayed extra hint, a tiled background shared between views,
 * highlighted search matches and a record of which widget a drag started from. Mouse events choose
 * the hint's target row and start a timer, which shows the hint if the pointer is still on that
 * row. The picture, the list of live views and the drag source are shared state held in
 * function-level statics; each view registers in its constructor and leaves in its destructor. The
 * delegate draws the normal cell first and then paints the matches over it. Helpers at the end
 * deal with dropped and copied files.
 */
#include "views/list/FixVirtualStringTree.h"

#include "platform/DriveTable.h"
#include "util/KXError.h"
#include "views/list/KXListClipboard.h"
#include "views/list/KXProfileColors.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace {

// Both intervals are in milliseconds: ten seconds of rest over a row, or one second after a click.
constexpr int RestHintInterval = 10000;
constexpr int ClickHintInterval = 1000;

// Created on first use, because a QPixmap needs the application object to exist and a global one
// would be built before it.
QPixmap& SharedPicture()
{
    static QPixmap picture;
    return picture;
}

// The pointers are not owned. They stay valid because each view removes itself when destroyed.
QList<TFixVirtualStringTree*>& Views()
{
    static QList<TFixVirtualStringTree*> views;
    return views;
}

// The QPointer turns null by itself if the source widget is destroyed during a drag.
QPointer<QWidget>& DragSource()
{
    static QPointer<QWidget> source;
    return source;
}

// (70 x selection + 185 x background) / 256 per channel: the match colour off the selection.
QColor MatchBlend(const QColor& selection, const QColor& background)
{
    // The weights add up to 255, not 256, so a channel at 255 in both colours gives 254. A
    // selection of 0 on a background of 255 gives 184.
    auto mix = [](int s, int b) { return (70 * s + 185 * b) / 256; };
    return QColor(mix(selection.red(), background.red()), mix(selection.green(), background.green()),
                  mix(selection.blue(), background.blue()));
}

} // namespace

// --- TFixVirtualStringTree ---

TFixVirtualStringTree::TFixVirtualStringTree(QWidget* parent) : QTreeView(parent)
{
    connect(&TKXColorsBroadcast::Instance(), &TKXColorsBroadcast::ColorsChanged, this,
            &TFixVirtualStringTree::UpdateColors);
    FVTHighLightOptions = CreateHighLightOptions();
    FAdditionalHintTimer.setInterval(RestHintInterval);
    FAdditionalHintTimer.setSingleShot(false);
    connect(&FAdditionalHintTimer, &QTimer::timeout, this, &TFixVirtualStringTree::AdditionalHintTimerTimer);
    setItemDelegate(new TFixItemDelegate(this));
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // set a hint target.
    setMouseTracking(true);
    setUniformRowHeights(true);
    Views().append(this);
    SetSharedBackground();
    UpdateColors();
}

TFixVirtualStringTree::~TFixVirtualStringTree()
{
    UnsetSharedBackground();
    Views().removeAll(this);
    if (DragSource() == this)
        SetDragSourceControl(nullptr);
}

std::unique_ptr<TVTHighLightOptions> TFixVirtualStringTree::CreateHighLightOptions()
{
    return std::make_unique<TVTHighLightOptions>(this);
}

// Runs at construction and again on each colour broadcast. The three groups differ only in the
// highlight, which is how a list in an inactive window gets the unfocused selection colour.
void TFixVirtualStringTree::UpdateColors()
{
    const TKXProfileColors& colors = ListProfileColors();
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colors.clKXBackground);
        palette.setColor(group, QPalette::Window, colors.clKXBackground);
        palette.setColor(group, QPalette::Text, colors.clKXFont);
        palette.setColor(group, QPalette::HighlightedText, colors.clKXSelectedText);
    }
    palette.setColor(QPalette::Active, QPalette::Highlight, colors.clKXFocusedSelectionColor);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, colors.clKXUnfocusedSelectionColor);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colors.clKXUnfocusedSelectionColor);
    setPalette(palette);
    viewport()->update();
}

void TFixVirtualStringTree::Clear()
{
    SetAdditionalHintTargetNode(QModelIndex());
}

// Sets the row the extra hint is for and restarts the wait; an invalid index cancels both. The
// index is reduced to column 0, so moving from column 0 to column 3 of one row counts as no change
// and lets the running wait go on.
void TFixVirtualStringTree::SetAdditionalHintTargetNode(const QModelIndex& node)
{
    const QModelIndex target = node.isValid() ? node.siblingAtColumn(0) : QModelIndex();
    if (QModelIndex(FAdditionalHintTargetNode) == target)
        return;
    // The old hint is hidden before the target changes, so no hint stays up for a row that is no
    // longer the target.
    HideAdditionalHint();
    FAdditionalHintTargetNode = target;
    FAdditionalHintTimer.setInterval(RestHintInterval);
    if (target.isValid())
        FAdditionalHintTimer.start();
    else
        FAdditionalHintTimer.stop();
}

// Shows the hint only if no widget has grabbed the mouse, the viewport is the topmost widget under
// the pointer and the pointer is still on the target row. The last check is needed because
// scrolling can move another row under a resting pointer.
void TFixVirtualStringTree::AdditionalHintTimerTimer()
{
    FAdditionalHintTimer.setInterval(RestHintInterval);
    const QModelIndex target = FAdditionalHintTargetNode;
    if (target.isValid() && !QWidget::mouseGrabber() && QApplication::widgetAt(QCursor::pos()) == viewport()) {
        const QModelIndex hot = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
        if (hot.isValid() && hot.row() == target.row() && hot.parent() == target.parent())
            ShowAdditionalHint();
    }
    // The timer is a repeating one, so it is stopped here to fire once for each wait. Resetting
    // the interval above undoes the shorter one set by a click.
    FAdditionalHintTimer.stop();
}

void TFixVirtualStringTree::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    SetAdditionalHintTargetNode(indexAt(event->position().toPoint()));
}

// A click on the target row restarts the wait with the short interval: after nine seconds of rest
// the hint is due one second after the click.
void TFixVirtualStringTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (FAdditionalHintTargetNode.isValid()) {
        FAdditionalHintTimer.setInterval(ClickHintInterval);
        FAdditionalHintTimer.start();
    }
}

void TFixVirtualStringTree::leaveEvent(QEvent* event)
{
    SetAdditionalHintTargetNode(QModelIndex());
    QTreeView::leaveEvent(event);
}

void TFixVirtualStringTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    const QModelIndex target = FAdditionalHintTargetNode;
    // Both ends of the range are included: a target in row 5 is dropped when rows 3 to 5 go, and
    // kept when rows 0 to 2 go.
    if (target.isValid() && target.parent() == parent && target.row() >= start && target.row() <= end)
        SetAdditionalHintTargetNode(QModelIndex());
}

// The base call does not return until the drag has ended, so the source is known to drop targets
// for the whole drag and is cleared right after it.
void TFixVirtualStringTree::startDrag(Qt::DropActions supportedActions)
{
    SetAdditionalHintTargetNode(QModelIndex());
    SetDragSourceControl(this);
    QTreeView::startDrag(supportedActions);
    SetDragSourceControl(nullptr);
}

QWidget* TFixVirtualStringTree::DragSourceControl() const
{
    return GetDragSourceControl();
}

// With a valid node, walks up the displayed rows and returns the nearest selected one above it,
// not counting the node itself. With an invalid node it returns the last selected row instead. The
// result is invalid when there is none.
QModelIndex TFixVirtualStringTree::GetPreviousSelected(const QModelIndex& node) const
{
    if (!selectionModel() || !selectionModel()->hasSelection())
        return {};
    auto isSelected = [this](const QModelIndex& index) {
        return selectionModel()->isRowSelected(index.row(), index.parent());
    };
    if (node.isValid()) {
        for (QModelIndex above = indexAbove(node.siblingAtColumn(0)); above.isValid(); above = indexAbove(above))
            if (isSelected(above))
                return above;
        return {};
    }
    // The last selected row in display order: the lowest on screen, the latest row on a tie.
    QModelIndex last;
    // With row tops at 40, 60 and 20 the row at 60 wins. Rows inside a collapsed branch have an
    // empty rectangle with top 0, so they can tie and are then ordered by row number.
    for (const QModelIndex& row : selectionModel()->selectedRows()) {
        if (!last.isValid() || visualRect(row).top() > visualRect(last).top()
            || (visualRect(row).top() == visualRect(last).top() && row.row() > last.row()))
            last = row;
    }
    return last;
}

void TFixVirtualStringTree::SetSharedBackground()
{
    FShowBackground = !SharedPicture().isNull() && SharedPicture().width() > 0;
    viewport()->update();
}

void TFixVirtualStringTree::UnsetSharedBackground()
{
    FShowBackground = false; // the view never owns the shared picture, so nothing is freed
    viewport()->update();
}

// The picture has to be painted before the base class draws the rows over it. The painter in
// PaintSharedBackground is local, so it has released the viewport by the time the base class opens
// its own.
void TFixVirtualStringTree::paintEvent(QPaintEvent* event)
{
    if (FShowBackground)
        PaintSharedBackground();
    QTreeView::paintEvent(event);
}

void TFixVirtualStringTree::PaintSharedBackground()
{
    QPainter painter(viewport());
    // The tiling starts at the viewport's offset inside its window, so neighbouring views show one
    // continuous picture. A viewport at x 200 with a picture 128 wide begins at picture column 72.
    const QPoint origin = viewport()->mapTo(window(), QPoint(0, 0));
    painter.drawTiledPixmap(viewport()->rect(), SharedPicture(), origin);
}

// --- TFixItemDelegate ---

TFixItemDelegate::TFixItemDelegate(TFixVirtualStringTree* tree) : QStyledItemDelegate(tree), FTree(tree) {}

void TFixItemDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

void TFixItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    PaintCell(painter, option, index);
    const TVTHighLightOptions* options = FTree->HighLightOptions();
    if (options && options->NeedHighLight() && options->NodeNeedsHighLight(index))
        PaintHighLight(painter, option, index);
}

// Draws a box and the matching text again over each visible match of a painted cell. In the
// focused cell it also reports the horizontal middle of the current match through SetInFocus.
void TFixItemDelegate::PaintHighLight(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TVTHighLightOptions* options = FTree->HighLightOptions();
    const bool focusedCell = index == FTree->currentIndex();
    // Reset before the early return below, so a focused cell without matches does not keep the
    // position of an earlier one.
    if (focusedCell)
        options->SetInFocus(-1);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const std::vector<int> matches = options->Matches(text);
    if (matches.empty())
        return;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Qt's own item drawing insets the text by the same margin plus one pixel; a different inset
    // would shift the boxes against the letters beneath.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(opt.font);
    // The cell shows the text cut with an ellipsis when it does not fit; matches are drawn only
    // over the characters before the ellipsis.
    const QString shown = metrics.elidedText(text, opt.textElideMode, textRect.width());
    // The ellipsis counts as one character: a text shown as seven letters and an ellipsis has a
    // visible length of 7. The lower bound of 0 covers a cell too narrow to show anything.
    const int visibleLength = shown == text ? int(text.size()) : std::max(0, int(shown.size()) - 1);
    int x = textRect.left();
    // For a cell starting at 10 with width 100 and a text 40 wide, the centred text starts at 10 +
    // 50 - 20 = 40.
    if (opt.displayAlignment & Qt::AlignHCenter)
        x = textRect.left() + textRect.width() / 2 - metrics.horizontalAdvance(shown) / 2;
    else if (opt.displayAlignment & Qt::AlignRight)
        x = textRect.right() - metrics.horizontalAdvance(shown);

    const TKXProfileColors& colors = ListProfileColors();
    const bool selectedLook = options->NodeHighLightSelected(index);
    const QColor matchBrush = selectedLook ? colors.clKXFocusedSelectionColor
                                           : MatchBlend(colors.clKXFocusedSelectionColor, colors.clKXBackground);
    painter->save();
    painter->setClipRect(textRect.intersected(option.rect));
    painter->setFont(opt.font);
    const int length = int(options->HighLightText().size());
    for (const THighLightSpan& span : VisibleHighLightSpans(matches, length, visibleLength)) {
        // Both edges are measured as widths of the text from its start, so rounding does not add
        // up from one match to the next.
        const int left = x + metrics.horizontalAdvance(text.left(span.Start));
        const int right = x + metrics.horizontalAdvance(text.left(span.Start + span.Length));
        // A QRect built from two points includes its second corner, hence the minus one: edges 10
        // and 34 fill columns 10 to 33.
        const QRect box(QPoint(left, textRect.top()), QPoint(right - 1, textRect.bottom()));
        const bool current = focusedCell && span.Position == options->HLFocusPos();
        painter->fillRect(box, current ? QColor(Qt::black) : matchBrush);
        // A match on an unselected row sits on a pale blend, where the selection's white text
        // would vanish: it keeps the list's own text colour there.
        painter->setPen(current ? QColor(Qt::yellow) : selectedLook ? colors.clKXSelectedText : colors.clKXFont);
        painter->drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text.mid(span.Start, span.Length));
        if (current)
            options->SetInFocus(left + (right - left) / 2);
    }
    painter->restore();
}

// --- the shared background ---

const QPixmap& SharedTreeBackground()
{
    return SharedPicture();
}

void SetSharedTreeBackground(const QPixmap& picture)
{
    // A caller may pass the reference from SharedTreeBackground back in; the copy is then skipped
    // and the views just take up the picture again.
    if (&picture != &SharedPicture())
        SharedPicture() = picture;
    for (TFixVirtualStringTree* view : Views()) {
        view->SetSharedBackground();
        view->viewport()->update();
    }
}

// Only the views stop showing the picture. The picture itself stays stored, so it can be shown
// again through SetSharedTreeBackground.
void UnsetSharedTreeBackground()
{
    for (TFixVirtualStringTree* view : Views())
        view->UnsetSharedBackground();
}

const QList<TFixVirtualStringTree*>& ThemedViews()
{
    return Views();
}

// --- drags and files ---

QWidget* GetDragSourceControl()
{
    return DragSource();
}

void SetDragSourceControl(QWidget* control)
{
    DragSource() = control;
}

// Appends to files without clearing it. Data without any URLs raises an error, but URLs that are
// not local files are skipped silently, so the list may come back unchanged.
void ReadDroppedFileNames(const QMimeData* data, QStringList& files)
{
    if (!data || !data->hasUrls())
        throw EKXError(QStringLiteral("Перетаскиваемые данные не содержат файлов"));
    const TDriveTable& drives = TDriveTable::Current();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(drives.ToWindowsPath(url.toLocalFile()));
}

QMimeData* TDropFileSource::MakeMimeData() const
{
    return MakeListMimeData(nullptr, {}, Files);
}

void TDropFileSource::CopyToClipboard() const
{
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(MakeMimeData());
}

// Callers share this one object, so the Files set by one are what the next sees until it sets its
// own.
TDropFileSource& SharedDropFileSource()
{
    static TDropFileSource source;
    return source;
}
