/*
 * Draws a caption with Qt flags from TextFlags and text shortened by DisplayedText, both worked
 * out from FDrawParam at each paint. Changes to the caption, auto-size or font also pass through
 * AdjustSize, which does nothing unless FAutoSize is on.
 */
#include "controls/TextDraw.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

TTextDraw::TTextDraw(QWidget* parent) : QWidget(parent)
{
    // Makes Qt fill the background with the palette's Window colour, the one SetColor changes.
    setAutoFillBackground(true);
}

void TTextDraw::SetCaption(const QString& caption)
{
    FCaption = caption;
    AdjustSize();
    update();
}

void TTextDraw::SetDrawParam(TPADrawParams params)
{
    FDrawParam = params;
    update();
}

void TTextDraw::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    AdjustSize();
}

void TTextDraw::SetColor(const QColor& color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
}

// Centre wins over right, and left is what remains, so paDT_LEFT is never tested.
int TTextDraw::TextFlags() const
{
    int flags = Qt::AlignVCenter;
    if (FDrawParam & paDT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (FDrawParam & paDT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (FDrawParam & (paDT_EXPANDTABS | paDT_TABSTOP))
        flags |= Qt::TextExpandTabs;
    if (FDrawParam & paDT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else
        flags |= Qt::TextWordWrap;
    if (!(FDrawParam & paDT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

// With both ellipsis flags set, the middle one wins.
QString TTextDraw::DisplayedText(int width) const
{
    if (FDrawParam & paDT_PATH_ELLIPSIS)
        return fontMetrics().elidedText(FCaption, Qt::ElideMiddle, width);
    if (FDrawParam & paDT_END_ELLIPSIS)
        return fontMetrics().elidedText(FCaption, Qt::ElideRight, width);
    return FCaption;
}

void TTextDraw::AdjustSize()
{
    if (!FAutoSize)
        return;
    const QFontMetrics metrics = fontMetrics();
    // Measures the full caption, not the shortened one: 120 pixels of text with a maximum of 80
    // gives a width of 80. The initial maximum of 0 gives width 0.
    resize(std::min(metrics.horizontalAdvance(FCaption), FMaxWidth), metrics.height());
}

void TTextDraw::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::PlaceholderText));
    painter.drawText(rect(), TextFlags(), DisplayedText(width()));
}

void TTextDraw::enterEvent(QEnterEvent*)
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TTextDraw::leaveEvent(QEvent*)
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TTextDraw::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}

// A new font changes the measured size, so it resizes too; a palette change only repaints.
void TTextDraw::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        AdjustSize();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
