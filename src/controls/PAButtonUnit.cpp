/*
 * Paints a button whose look follows from a few flags, and works out where its caption and image
 * stand. Mouse events set the hover and push flags and ask for a repaint; paintEvent then takes
 * all flags as one snapshot from State, may offer the painting to the owner's handler, and
 * otherwise draws the face first and the content over it. The rules for face, frame and placement
 * are free functions that depend on their arguments alone, so they can be changed and checked
 * without a widget.
 */
#include "controls/PAButtonUnit.h"

#include "controls/XPImageList.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TPASpFaceState FaceStateOf(TPASpButtonDrawStyle style, const TPASpButtonState& state)
{
    // Without Mark, a tool button or push button looks pressed only while it is both pushed and
    // hot; the combo arrow goes by Pushed alone.
    const bool pressedAndHot = state.Pushed && state.Hot;
    if (!state.Enabled)
        return fsDisabled;
    switch (style) {
    case psbToolButton:
        if (pressedAndHot || state.Mark)
            return fsPressed;
        // A tool button that is not flat shows the hot face even at rest, which gives it a visible
        // panel; a flat one gets fsNormal, for which PaintFace draws no panel.
        return state.Hot || !state.AbsFlat ? fsHot : fsNormal;
    case psbComboDropDown:
        return state.Pushed ? fsPressed : state.Hot ? fsHot : fsNormal;
    case psbButton:
        if (pressedAndHot || state.Mark)
            return fsPressed;
        return state.Hot ? fsHot : fsNormal;
    case psbTransparent:
        // This style has one enabled face, a plain fill; hovering shows in the frame and in how
        // PaintContent draws the image.
        return fsNormal;
    }
    return fsNormal;
}

bool NeedsFlatFrame(TPASpButtonDrawStyle style, const TPASpButtonState& state, bool showFrameOnFlat)
{
    // Enabled is not looked at, so a disabled button at rest keeps its frame.
    return style == psbTransparent && state.AbsFlat && showFrameOnFlat && !state.Pushed && !state.Mark &&
           !state.Hot;
}

// Centres the caption, moves it by half the image to make room, then sets the image against the
// moved caption. Example: client 100 x 30 at (0, 0), caption 40 x 12, image 16 x 16, blGlyphLeft,
// not pressed. The caption goes from (30, 9) to (38, 9), the strip is 22 wide and starts at x =
// 16, and the image lands at (19, 7), then moves up to (19, 6).
TPASpButtonLayout PlaceCaptionAndImage(const QRect& client, const QSize& captionSize, const QSize& imageSize,
                                       TButtonLayout layout, bool pressedAndHot)
{
    TPASpButtonLayout place;
    // A size with either side zero or less counts as empty, so a default QSize() means there is
    // none.
    const bool hasCaption = !captionSize.isEmpty();
    const bool hasImage = !imageSize.isEmpty();
    if (hasCaption) {
        QPoint at(client.left() + (client.width() - captionSize.width()) / 2,
                  client.top() + (client.height() - captionSize.height()) / 2);
        if (hasImage) {
            const int dx = imageSize.width() / 2;
            const int dy = imageSize.height() / 2;
            at += layout == blGlyphLeft    ? QPoint(dx, 0)
                  : layout == blGlyphRight ? QPoint(-dx, 0)
                  : layout == blGlyphTop   ? QPoint(0, dy)
                                           : QPoint(0, -dy);
        }
        if (pressedAndHot)
            at += QPoint(1, 1);
        place.Caption = QRect(at, captionSize);
    }
    if (!hasImage)
        return place;
    // The image is centred in a strip of its size + 6 beside the caption, or in the whole area.
    const int stripWidth = imageSize.width() + 6;
    const int stripHeight = imageSize.height() + 6;
    QRect strip = client;
    if (hasCaption) {
        // QRect's right and bottom are the last pixels inside it, hence the + 1 for a strip that
        // starts just past the caption.
        const QRect& caption = place.Caption;
        if (layout == blGlyphLeft)
            strip = QRect(caption.left() - stripWidth, client.top(), stripWidth, client.height());
        else if (layout == blGlyphRight)
            strip = QRect(caption.right() + 1, client.top(), stripWidth, client.height());
        else if (layout == blGlyphTop)
            strip = QRect(client.left(), caption.top() - stripHeight, client.width(), stripHeight);
        else
            strip = QRect(client.left(), caption.bottom() + 1, client.width(), stripHeight);
    }
    QPoint image(strip.left() + (strip.width() - imageSize.width()) / 2,
                 strip.top() + (strip.height() - imageSize.height()) / 2);
    // When pressed, the image moves by (1, 1) like the caption. On one axis it follows the caption
    // through the strip; on the other, the resting place is one pixel back, and without a caption
    // that holds for both axes. In the example above, (19, 6) becomes (20, 7).
    if (!pressedAndHot) {
        const bool beside = layout == blGlyphLeft || layout == blGlyphRight;
        image += !hasCaption ? QPoint(-1, -1) : beside ? QPoint(0, -1) : QPoint(-1, 0);
    }
    place.Image = image;
    return place;
}

TPASpButton::TPASpButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void TPASpButton::SetDrawStyle(TPASpButtonDrawStyle style)
{
    FDrawStyle = style;
    update();
}

void TPASpButton::SetImages(TKXImageList* images)
{
    // The list is not owned: the guarded pointer turns null when the list is deleted, and the
    // button then paints without an image.
    FImages = images;
    update();
}

void TPASpButton::SetImageIndex(int index)
{
    FImageIndex = index;
    update();
}

void TPASpButton::SetLayout(TButtonLayout layout)
{
    FLayout = layout;
    update();
}

void TPASpButton::SetMark(bool mark)
{
    FMark = mark;
    update();
}

void TPASpButton::SetAbsFlat(bool flat)
{
    FAbsFlat = flat;
    update();
}

void TPASpButton::SetShowFrameOnFlat(bool show)
{
    FShowFrameOnFlat = show;
    update();
}

void TPASpButton::SetDropDownMenu(QMenu* menu)
{
    // Not owned either; once the menu is gone, a press acts as a plain click again. Nothing drawn
    // depends on it, so no repaint is needed.
    FDropDownMenu = menu;
}

void TPASpButton::SetOwnerDraw(bool ownerDraw)
{
    FOwnerDraw = ownerDraw;
    update();
}

QColor TPASpButton::Color() const
{
    // Until a valid colour is set, the palette decides; setting an invalid QColor goes back to
    // that.
    return FColor.isValid() ? FColor : palette().color(QPalette::Button);
}

void TPASpButton::SetColor(const QColor& color)
{
    FColor = color;
    update();
}

TPASpButtonState TPASpButton::State() const
{
    // The values are matched by position to the fields of TPASpButtonState. All are bool, so a
    // changed order would still compile and mix up the states.
    return {isEnabled(), FMouseEnterFlag, FPushFlag, FMark, FAbsFlat};
}

QSize TPASpButton::sizeHint() const
{
    const QSize image = FImages && FImageIndex >= 0 ? FImages->ImageSize() : QSize();
    const QSize caption = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextSingleLine, text());
    const bool beside = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int width = beside ? caption.width() + image.width() + 6 : qMax(caption.width(), image.width());
    const int height = beside ? qMax(caption.height(), image.height()) : caption.height() + image.height() + 6;
    // Caption 40 x 12 with a 16 x 16 image beside it gives 40 + 16 + 6 + 12 = 74 by 16 + 8 = 24;
    // small contents end at the minimum of 23 x 22.
    return QSize(qMax(width + 12, 23), qMax(height + 8, 22));
}

void TPASpButton::UpdateHot()
{
    // Asks for the real cursor position, since the hover flag set at the press may be out of date
    // once the menu has closed.
    FMouseEnterFlag = rect().contains(mapFromGlobal(QCursor::pos())) && underMouse();
}

void TPASpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    FPushFlag = true;
    FMouseEnterFlag = rect().contains(event->position().toPoint());
    // Draws at once, so that the pressed look is on screen before the menu opens or the base class
    // sends its signals.
    repaint();
    if (!FDropDownMenu) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Blocks until the menu closes. The base class has not seen this press, so it sends no clicked
    // signal for it. The point is one pixel below the button's last row.
    FDropDownMenu->exec(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)));
    // The release went to the menu: the press ends here.
    FPushFlag = false;
    UpdateHot();
    update();
}

void TPASpButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class runs, because that may emit clicked, and its slots then
    // already find PushFlag false.
    if (event->button() == Qt::LeftButton)
        FPushFlag = false;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void TPASpButton::enterEvent(QEnterEvent* event)
{
    FMouseEnterFlag = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TPASpButton::leaveEvent(QEvent* event)
{
    FMouseEnterFlag = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TPASpButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

void TPASpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TPASpButtonState state = State();
    if (FOwnerDraw && OnDrawButton) {
        // The handler is told three states only; Mark and the disabled state are not among them
        // and have to be read from the sender.
        const TPASpButtonDrawState drawState = state.Pushed && state.Hot ? bsPressed
                                               : state.Hot              ? bsHot
                                                                        : bsNormal;
        // A handler that sets this to false takes over face and content together. If it throws,
        // the value it left here still decides.
        bool defaultDraw = true;
        try {
            OnDrawButton(this, painter, drawState, defaultDraw);
        } catch (...) {
            // A failing handler must not stop the button from painting.
        }
        if (!defaultDraw)
            return;
    }
    PaintFace(painter, state);
    PaintContent(painter, state);
}

void TPASpButton::PaintFace(QPainter& painter, const TPASpButtonState& state)
{
    const TPASpFaceState face = FaceStateOf(FDrawStyle, state);
    QStyleOption option;
    option.initFrom(this);
    // initFrom fills in flags from the widget itself, such as the hover flag. They are cleared so
    // that the computed face alone decides the look.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_Raised | QStyle::State_On);
    if (face == fsDisabled)
        option.state &= ~QStyle::State_Enabled;
    if (face == fsHot)
        option.state |= QStyle::State_MouseOver | QStyle::State_Raised;
    if (face == fsPressed)
        option.state |= QStyle::State_Sunken | QStyle::State_On;
    switch (FDrawStyle) {
    case psbToolButton:
        // At rest and when disabled no panel is drawn, so only the caption and image show.
        if (face == fsHot || face == fsPressed)
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        break;
    case psbComboDropDown: {
        QStyleOptionButton button;
        static_cast<QStyleOption&>(button) = option;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        QStyleOption arrow = option;
        // The arrow's square is half the shorter side, one pixel up and left of the centre: a 17 x
        // 17 button gives side 8 at (3, 3).
        const int side = qMin(width(), height()) / 2;
        arrow.rect = QRect((width() - side) / 2 - 1, (height() - side) / 2 - 1, side, side);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
        break;
    }
    case psbButton: {
        QStyleOptionButton button;
        static_cast<QStyleOption&>(button) = option;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        break;
    }
    case psbTransparent:
        painter.fillRect(rect(), Color());
        break;
    }
    // Comes after the fill above, which would cover the frame.
    if (NeedsFlatFrame(FDrawStyle, state, FShowFrameOnFlat)) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1)); // the last row and column stay free
    }
}

void TPASpButton::PaintContent(QPainter& painter, const TPASpButtonState& state)
{
    const bool pressedAndHot = state.Pushed && state.Hot;
    // The combo style shows its arrow instead of an image, even when a list and index are set.
    const bool hasImage = FImages && FImageIndex >= 0 && FDrawStyle != psbComboDropDown;
    const QSize caption = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextSingleLine, text());
    const TPASpButtonLayout place =
        PlaceCaptionAndImage(rect(), caption, hasImage ? FImages->ImageSize() : QSize(), FLayout, pressedAndHot);
    if (!caption.isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(place.Caption, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (!hasImage)
        return;
    // Only a transparent button with a TXPImageList changes its image on hover: ildFocus at rest,
    // ildNormal when hot. Other lists and styles use ildNormal throughout.
    const bool xpList = qobject_cast<TXPImageList*>(FImages.data()) != nullptr;
    const uint32_t drawStyle = FDrawStyle == psbTransparent && xpList && !state.Hot ? ildFocus : ildNormal;
    FImages->Draw(painter, FImageIndex, place.Image.x(), place.Image.y(), drawStyle, isEnabled());
}
