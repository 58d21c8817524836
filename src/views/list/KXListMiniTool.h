#pragma once
// TMToolbar: a window-less row of small image buttons that a control paints into a rectangle
// of its own (SetClientRect, DoDraw) and feeds with its mouse events. It keeps the hot and the
// pushed button, hit-tests positions and asks its owner to repaint (OnNeedRepaint) whenever
// something visible changes. It has no hint handling of its own: the owner shows the hot
// button's Hint.
//
// Geometry: hit rectangles lie inside ClientRect shrunk by BorderWidth, ButtonWidth apart
// (margins not counted); painting puts each button ButtonMargin pixels further right than the
// one before. Buttons lower than the rectangle are centred vertically in it.
//
// Thread rules: main thread only.

#include <QCursor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TKXImageList;
class TMToolbar;

class TMToolButton
{
public:
    explicit TMToolButton(TMToolbar* owner) : FOwner(owner) {}
    virtual ~TMToolButton() = default;

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    Qt::CursorShape Cursor() const { return FCursor; }
    void SetCursor(Qt::CursorShape cursor);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& hint);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked) { FChecked = checked; }
    TMToolbar* Owner() const { return FOwner; }

    std::function<void(TMToolButton* sender)> OnClick;

    virtual void Draw(QPainter& canvas, const QRect& rect, bool hot, bool pushed) const;

private:
    int FTag = 0;
    int FImageIndex = -1;
    bool FEnabled = true;
    Qt::CursorShape FCursor = Qt::ArrowCursor;
    QString FHint;
    TMToolbar* FOwner;
    bool FChecked = false;
};

class TMToolbar
{
public:
    TMToolbar() = default;
    virtual ~TMToolbar() = default;
    TMToolbar(const TMToolbar&) = delete;
    TMToolbar& operator=(const TMToolbar&) = delete;

    TMToolButton* Add();
    int Count() const { return int(FButtons.size()); }
    TMToolButton* Items(int index) const;
    void Delete(int index);
    void Clear();

    bool UseTBXThemes() const { return FUseTBXThemes; }
    void SetUseTBXThemes(bool value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    int ButtonMargin() const { return FButtonMargin; }
    void SetButtonMargin(int value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    int PushedIndex() const { return FPushedIndex; }
    int HotIndex() const { return FHotIndex; }
    TKXImageList* ImageList() const { return FImageList; }
    void SetImageList(TKXImageList* images);
    const QRect& ClientRect() const { return FClientRect; }
    void SetClientRect(const QRect& rect, bool forceRepaint);

    std::function<void(TMToolbar* sender)> OnNeedRepaint;
    // The pointer's shape over the hot button; the owner applies it.
    std::function<void(Qt::CursorShape cursor)> OnCursor;

    void Repaint();
    int CalcFullWidth() const;
    int VisibleButtonCount() const;
    int ButtonAtPos(const QPoint& p) const;
    QRect GetButtonRect(int index) const;

    virtual void MouseMove(const QPoint& mousePos);
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The owner's pointer left the toolbar: no button is hot.
    void MouseLeave();
    virtual void DoDraw(QPainter& target) const;

private:
    QRect PlaceVertically(QRect rect) const;
    void SetIfChanged(int& field, int value);

    std::vector<std::unique_ptr<TMToolButton>> FButtons;
    bool FUseTBXThemes = false;
    int FButtonHeight = 15;
    int FButtonMargin = 1;
    int FButtonWidth = 15;
    QRect FClientRect;
    int FBorderWidth = 1;
    int FPushedIndex = -1;
    int FHotIndex = -1;
    TKXImageList* FImageList = nullptr;
};
