/*
 * Paints a thin bar that toggles the panel held in FControl. A left click and the drag timer both
 * end in Click, which flips the panel's visibility, repaints and calls OnClick. Whether the panel
 * is shown is not stored here but read from the panel by PanelShown, which decides the arrow, the
 * next toggle and whether a drag is wanted. Entering with files starts the one-shot timer, and
 * leaving or clicking stops it.
 */
#include "controls/TBXDockViewSwitcher.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

constexpr int ArrowWidth = 7;
constexpr int ArrowDepth = 4;
constexpr int BarThickness = 8;

} // namespace

// The top edge and alNone have no arrow; paintEvent then draws the bar alone.
TSwitcherArrow DockSwitcherArrow(TSwitcherAlign align, bool panelShown)
{
    switch (align) {
    case TSwitcherAlign::alLeft: return panelShown ? TSwitcherArrow::Left : TSwitcherArrow::Right;
    case TSwitcherAlign::alRight: return panelShown ? TSwitcherArrow::Right : TSwitcherArrow::Left;
    case TSwitcherAlign::alBottom: return panelShown ? TSwitcherArrow::Down : TSwitcherArrow::Up;
    case TSwitcherAlign::alTop:
    case TSwitcherAlign::alNone: break;
    }
    return TSwitcherArrow::None;
}

// The absolute value keeps dark channels in range: 200 becomes 150, and 30 becomes 20 instead of
// -20.
QColor DockSwitcherHotColor(const QColor& color)
{
    return QColor(std::abs(color.red() - 50), std::abs(color.green() - 50), std::abs(color.blue() - 50));
}

TTBXDockViewSwitcher::TTBXDockViewSwitcher(QWidget* parent) : QWidget(parent), FDragTimer(new QTimer(this))
{
    setAcceptDrops(true);
    FDragTimer->setInterval(DragOpenDelayMs);
    FDragTimer->setSingleShot(true);
    QObject::connect(FDragTimer, &QTimer::timeout, this, [this] { Click(); });
    SetAlign(TSwitcherAlign::alLeft);
}

// The bar keeps its thickness and stretches along its edge, so the fixed and expanding directions
// swap with the alignment.
void TTBXDockViewSwitcher::SetAlign(TSwitcherAlign align)
{
    FAlign = align;
    const bool vertical = align == TSwitcherAlign::alLeft || align == TSwitcherAlign::alRight;
    setSizePolicy(vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize TTBXDockViewSwitcher::sizeHint() const
{
    const bool vertical = FAlign == TSwitcherAlign::alLeft || FAlign == TSwitcherAlign::alRight;
    return vertical ? QSize(BarThickness, 100) : QSize(100, BarThickness);
}

bool TTBXDockViewSwitcher::PanelShown() const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // parent window is hidden, and the next click would then show instead of hide.
    return FControl && !FControl->isHidden();
}

void TTBXDockViewSwitcher::Click()
{
    // Stopped first, so that a click during the drag delay is not undone by a second toggle when
    // the timer fires.
    FDragTimer->stop();
    if (FControl)
        FControl->setVisible(!PanelShown());
    update();
    if (OnClick)
        OnClick(this);
}

// In a bar 8 wide and 100 high the centre is (3, 49), half is 3 and d is 2, so the left arrow has
// its tip at (1, 49) and its base from (5, 46) to (5, 52).
QPolygon TTBXDockViewSwitcher::ArrowPolygon(TSwitcherArrow arrow) const
{
    const QPoint c = rect().center();
    const int half = ArrowWidth / 2;
    const int d = ArrowDepth / 2;
    switch (arrow) {
    case TSwitcherArrow::Left:
        return QPolygon({QPoint(c.x() - d, c.y()), QPoint(c.x() + d, c.y() - half), QPoint(c.x() + d, c.y() + half)});
    case TSwitcherArrow::Right:
        return QPolygon({QPoint(c.x() + d, c.y()), QPoint(c.x() - d, c.y() - half), QPoint(c.x() - d, c.y() + half)});
    case TSwitcherArrow::Up:
        return QPolygon({QPoint(c.x(), c.y() - d), QPoint(c.x() - half, c.y() + d), QPoint(c.x() + half, c.y() + d)});
    case TSwitcherArrow::Down:
        return QPolygon({QPoint(c.x(), c.y() + d), QPoint(c.x() - half, c.y() - d), QPoint(c.x() + half, c.y() - d)});
    case TSwitcherArrow::None: break;
    }
    return {};
}

void TTBXDockViewSwitcher::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor base = palette().color(QPalette::Button).darker(110);
    painter.fillRect(rect(), FMouseInControl ? DockSwitcherHotColor(base) : base);
    if (!FControl)
        return;
    const QPolygon arrow = ArrowPolygon(DockSwitcherArrow(FAlign, PanelShown()));
    if (arrow.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    painter.drawPolygon(arrow);
}

void TTBXDockViewSwitcher::enterEvent(QEnterEvent*)
{
    FMouseInControl = true;
    update();
}

void TTBXDockViewSwitcher::leaveEvent(QEvent*)
{
    FMouseInControl = false;
    update();
}

// The widget that got the press also gets the release, even outside its area; letting go off the
// bar cancels the click.
void TTBXDockViewSwitcher::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

// Becomes false once the timer has opened the panel, so later moves over the bar are no longer
// accepted.
bool TTBXDockViewSwitcher::WantsDrag(const QDropEvent& event) const
{
    return ShowOnDragOwer && FControl && !PanelShown() && event.mimeData() && event.mimeData()->hasUrls();
}

void TTBXDockViewSwitcher::dragEnterEvent(QDragEnterEvent* event)
{
    if (!WantsDrag(*event))
        return;
    FDragTimer->start();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Leaves the timer alone: restarting it here would put off the opening for as long as the pointer
// moves.
void TTBXDockViewSwitcher::dragMoveEvent(QDragMoveEvent* event)
{
    if (!WantsDrag(*event))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TTBXDockViewSwitcher::dragLeaveEvent(QDragLeaveEvent*)
{
    FDragTimer->stop();
}
