/*
 * Holds the buttons in display order together with a hot and a pushed index, where -1 means none.
 * Mouse calls turn a position into an index through ButtonAtPos, store it and request a repaint
 * when it changes; DoDraw later reads the same indexes. A click is a press and a release over the
 * same button.
 */
#include "views/list/KXListMiniTool.h"

#include "controls/KXImageList.h"

#include <QToolTip>

// --- TMToolButton ---

void TMToolButton::SetImageIndex(int index)
{
    FImageIndex = index;
    // Repaints even for an unchanged index, so an OnNeedRepaint handler that sets it each time
    // would call itself without end.
    FOwner->Repaint();
}

void TMToolButton::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    FOwner->Repaint();
}

void TMToolButton::SetCursor(Qt::CursorShape cursor)
{
    FCursor = cursor;
    FOwner->Repaint();
}

void TMToolButton::SetHint(const QString& hint)
{
    FHint = hint;
    FOwner->Repaint();
}

void TMToolButton::Draw(QPainter& canvas, const QRect& rect, bool hot, bool pushed) const
{
    const TKXImageList* images = FOwner->ImageList();
    if (!images)
        return;
    // A disabled button is drawn as enabled while it is hot.
    const bool enabled = FEnabled || hot;
    // A pushed button shifts one pixel right and down, which gives the pressed look.
    if (pushed)
        images->Draw(canvas, FImageIndex, rect.left() + 1, rect.top() + 1, ildFocus, enabled);
    else
        images->Draw(canvas, FImageIndex, rect.left(), rect.top(), hot ? ildNormal : ildSelected, enabled);
}

// --- TMToolbar ---

TMToolButton* TMToolbar::Add()
{
    // The vector holds pointers, so a button returned earlier keeps its address when the vector
    // grows; it stays valid until Delete, Clear or the toolbar's end.
    FButtons.push_back(std::make_unique<TMToolButton>(this));
    Repaint();
    return FButtons.back().get();
}

TMToolButton* TMToolbar::Items(int index) const
{
    return index >= 0 && index < Count() ? FButtons[size_t(index)].get() : nullptr;
}

void TMToolbar::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FButtons.erase(FButtons.begin() + index);
    // An index past the new end is dropped: with three buttons and hot index 2, a deletion leaves
    // Count at 2 and the hot index becomes -1.
    if (FHotIndex >= Count())
        FHotIndex = -1;
    if (FPushedIndex >= Count())
        FPushedIndex = -1;
    Repaint();
}

void TMToolbar::Clear()
{
    FButtons.clear();
    FHotIndex = FPushedIndex = -1;
    Repaint();
}

void TMToolbar::SetIfChanged(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    Repaint();
}

void TMToolbar::SetUseTBXThemes(bool value)
{
    if (FUseTBXThemes == value)
        return;
    FUseTBXThemes = value;
    Repaint();
}

void TMToolbar::SetButtonHeight(int value) { SetIfChanged(FButtonHeight, value); }
void TMToolbar::SetButtonMargin(int value) { SetIfChanged(FButtonMargin, value); }
void TMToolbar::SetButtonWidth(int value) { SetIfChanged(FButtonWidth, value); }
void TMToolbar::SetBorderWidth(int value) { SetIfChanged(FBorderWidth, value); }

void TMToolbar::SetImageList(TKXImageList* images)
{
    FImageList = images;
    Repaint();
}

void TMToolbar::SetClientRect(const QRect& rect, bool forceRepaint)
{
    // An equal rectangle returns at once, even with forceRepaint set.
    if (rect == FClientRect)
        return;
    FClientRect = rect;
    if (forceRepaint)
        Repaint();
}

void TMToolbar::Repaint()
{
    if (OnNeedRepaint)
        OnNeedRepaint(this);
}

int TMToolbar::CalcFullWidth() const
{
    // With the default sizes three buttons need (2 * 1 + 15) * 3 + 2 * 1 = 53 pixels.
    return (2 * FButtonMargin + FButtonWidth) * Count() + 2 * FBorderWidth;
}

int TMToolbar::VisibleButtonCount() const
{
    const int step = FButtonHeight + FButtonMargin + 2 * FBorderWidth;
    // The test keeps a step of zero out of the division; all buttons then count as visible.
    return step > 0 ? FClientRect.width() / step + 1 : Count();
}

QRect TMToolbar::PlaceVertically(QRect rect) const
{
    if (FButtonHeight < FClientRect.height()) {
        // setTop leaves the bottom edge in place and so changes the height, which is why setHeight
        // has to follow it.
        rect.setTop(rect.top() + FClientRect.height() / 2 - FButtonHeight / 2);
        rect.setHeight(FButtonHeight);
    }
    return rect;
}

QRect TMToolbar::GetButtonRect(int index) const
{
    // A button beyond the visible count gets an empty rectangle, which contains no point and so
    // cannot be hit.
    if (index < 0 || index >= std::min(Count(), VisibleButtonCount()))
        return {};
    const QRect inner = PlaceVertically(FClientRect.adjusted(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth));
    return QRect(inner.left() + index * FButtonWidth, inner.top(), FButtonWidth, inner.height());
}

int TMToolbar::ButtonAtPos(const QPoint& p) const
{
    const QRect inner = PlaceVertically(FClientRect.adjusted(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth));
    if (!inner.contains(p))
        return -1;
    for (int index = 0; index < std::min(Count(), VisibleButtonCount()); ++index)
        if (GetButtonRect(index).contains(p))
            return index;
    return -1;
}

void TMToolbar::MouseMove(const QPoint& mousePos)
{
    const int hot = ButtonAtPos(mousePos);
    if (hot != FHotIndex) {
        FHotIndex = hot;
        QToolTip::hideText();
        Repaint();
    }
    // Called on each move over a button, not just on a change, so an owner that resets its cursor
    // per move gets the shape again. Off the buttons nothing is called.
    if (hot >= 0 && OnCursor)
        OnCursor(FButtons[size_t(hot)]->Cursor());
}

void TMToolbar::MouseLeave()
{
    // TKXListInput calls this on every mouse move while the top info line is on; the early return
    // spares a repaint each time.
    if (FHotIndex < 0)
        return;
    FHotIndex = -1;
    Repaint();
}

void TMToolbar::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    // Any mouse button counts as a press, and a press beside the buttons stores -1.
    const int pushed = ButtonAtPos(QPoint(x, y));
    if (pushed == FPushedIndex)
        return;
    FPushedIndex = pushed;
    Repaint();
}

void TMToolbar::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    const int released = ButtonAtPos(QPoint(x, y));
    if (released >= 0 && released == FPushedIndex) {
        TMToolButton* button = FButtons[size_t(released)].get();
        // The handler may rebuild the toolbar and free the button: it runs from a copy.
        const auto click = button->OnClick;
        if (click)
            click(button);
    }
    // Tested after the handler, because a Clear inside it has already reset the index. The toolbar
    // itself must outlive the handler, since its members are read here.
    if (FPushedIndex >= 0) {
        FPushedIndex = -1;
        Repaint();
    }
}

void TMToolbar::DoDraw(QPainter& target) const
{
    if (FButtons.empty())
        return;
    const int inset = FBorderWidth + FButtonMargin;
    QRect rect = PlaceVertically(FClientRect.adjusted(inset, FBorderWidth, -inset, -FBorderWidth));
    rect.setWidth(FButtonWidth);
    // The same limit as in ButtonAtPos, so no button is hit that is not drawn.
    const int visible = std::min(Count(), VisibleButtonCount());
    for (int index = 0; index < visible; ++index) {
        FButtons[size_t(index)]->Draw(target, rect, index == FHotIndex, index == FPushedIndex);
        rect.translate(FButtonWidth + FButtonMargin, 0);
    }
}
