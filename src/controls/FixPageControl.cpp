/*
 * Lays out and paints the tabs by hand. tabSizeHint reserves room for each tab; when painting,
 * DrawTab divides that room with ImageRect and TextRect, so the constants and sums of all three
 * must stay in step. paintEvent calls DrawTab for each tab, the current one last. The page control
 * itself only installs this bar.
 */
#include "controls/FixPageControl.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace {

constexpr int ImageLeft = 2;
constexpr int ImageGap = 4;

} // namespace

TFixTabBar::TFixTabBar(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(true);
}

QRect TFixTabBar::ImageRect(const QRect& tab, const QSize& image)
{
    // Centres the image vertically: in a tab 30 high, a 16-pixel image starts 7 pixels below the
    // top.
    return QRect(QPoint(tab.left() + ImageLeft, tab.top() + (tab.height() - image.height()) / 2), image);
}

QRect TFixTabBar::TextRect(const QRect& tab, int imageWidth)
{
    QRect text = tab;
    if (imageWidth > 0)
        text.setLeft(tab.left() + ImageLeft + imageWidth + ImageGap);
    return text;
}

QSize TFixTabBar::tabSizeHint(int index) const
{
    const QSize image = tabIcon(index).isNull() ? QSize() : iconSize();
    const int textWidth = fontMetrics().horizontalAdvance(tabText(index));
    // With a 16-pixel image and a 50-pixel caption this is 2 + 16 + 4 + 50 + 12 = 84; without an
    // image it is 8 + 50 + 12 = 70. An image-less tab has an invalid size of height -1, so the
    // font decides the height below.
    const int width = (image.isValid() ? ImageLeft + image.width() + ImageGap : 8) + textWidth + 12;
    return QSize(width, std::max(fontMetrics().height(), image.height()) + 10);
}

void TFixTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index)
        if (index != currentIndex())
            DrawTab(painter, index);
    if (currentIndex() >= 0)
        DrawTab(painter, currentIndex()); // the active tab overlaps its neighbours
}

void TFixTabBar::DrawTab(QPainter& painter, int index)
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const QString caption = option.text;
    const QIcon icon = option.icon;
    // The caption and icon were copied out first; clearing them leaves the style nothing but the
    // bare tab shape to draw.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);

    const QRect tab = option.rect;
    int imageWidth = 0;
    if (!icon.isNull()) {
        const QRect imageRect = ImageRect(tab, iconSize());
        icon.paint(&painter, imageRect);
        imageWidth = imageRect.width();
    }
    painter.setPen(palette().color(isTabEnabled(index) ? QPalette::WindowText : QPalette::PlaceholderText));
    painter.drawText(TextRect(tab, imageWidth), Qt::AlignCenter | Qt::TextSingleLine, caption);
}

TFixPageControl::TFixPageControl(QWidget* parent) : QTabWidget(parent)
{
    // Qt wants a replaced tab bar set before the first page is added, hence the constructor.
    setTabBar(new TFixTabBar(this));
}
