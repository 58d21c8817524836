#pragma once
// The program's speed button for panels and frames: a face like a toolbar button, a combo
// box's drop-down arrow, a push button or a transparent one with an icon; an optional image
// (from any of the program's image lists) and caption; a latched look (Mark) and a drop-down
// menu shown under it on press. Repaints on every change of state.
// Main thread.

#include "controls/KXImageList.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

#include <QMenu>

enum TPASpButtonDrawStyle { psbToolButton, psbComboDropDown, psbButton, psbTransparent };
enum TPASpButtonDrawState { bsNormal, bsHot, bsPressed };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The look a face is drawn in.
enum TPASpFaceState { fsNormal, fsHot, fsPressed, fsDisabled };

struct TPASpButtonState {
    bool Enabled = true;
    bool Hot = false;    // the pointer is over the button
    bool Pushed = false; // the left button is held on it
    bool Mark = false;
    bool AbsFlat = false;
};

// Which element state the face of a style shows.
TPASpFaceState FaceStateOf(TPASpButtonDrawStyle style, const TPASpButtonState& state);
// Whether a flat button at rest gets its thin frame.
bool NeedsFlatFrame(TPASpButtonDrawStyle style, const TPASpButtonState& state, bool showFrameOnFlat);

struct TPASpButtonLayout {
    QRect Caption;
    QPoint Image; // top-left of the image
};
// Where caption and image stand in the client area. captionSize empty: no caption;
// imageSize empty: no image.
TPASpButtonLayout PlaceCaptionAndImage(const QRect& client, const QSize& captionSize, const QSize& imageSize,
                                       TButtonLayout layout, bool pressedAndHot);

class TPASpButton : public QAbstractButton
{
    Q_OBJECT
public:
    using TOnDrawButton = std::function<void(TPASpButton* sender, QPainter& painter, TPASpButtonDrawState state,
                                             bool& defaultDraw)>;

    explicit TPASpButton(QWidget* parent = nullptr);

    TPASpButtonDrawStyle DrawStyle() const { return FDrawStyle; }
    void SetDrawStyle(TPASpButtonDrawStyle style);
    TKXImageList* Images() const { return FImages; }
    void SetImages(TKXImageList* images);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout layout);
    bool Mark() const { return FMark; }
    void SetMark(bool mark);
    bool AbsFlat() const { return FAbsFlat; }
    void SetAbsFlat(bool flat);
    bool ShowFrameOnFlat() const { return FShowFrameOnFlat; }
    void SetShowFrameOnFlat(bool show);
    QMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu* menu);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool ownerDraw);
    QColor Color() const;
    void SetColor(const QColor& color);

    TOnDrawButton OnDrawButton;

    bool MouseEnterFlag() const { return FMouseEnterFlag; }
    bool PushFlag() const { return FPushFlag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TPASpButtonState State() const;
    void PaintFace(QPainter& painter, const TPASpButtonState& state);
    void PaintContent(QPainter& painter, const TPASpButtonState& state);
    void UpdateHot();

    TPASpButtonDrawStyle FDrawStyle = psbToolButton;
    QPointer<TKXImageList> FImages;
    int FImageIndex = -1;
    TButtonLayout FLayout = blGlyphLeft;
    bool FMark = false;
    bool FAbsFlat = false;
    bool FShowFrameOnFlat = true;
    QPointer<QMenu> FDropDownMenu;
    bool FOwnerDraw = false;
    QColor FColor;
    bool FMouseEnterFlag = false;
    bool FPushFlag = false;
};
