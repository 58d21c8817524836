#pragma once
// An owner-drawn slider with a caption drawn across it: a white thumb blended over the
// parent's background by TumbBlendFactor, the caption centred (turned by 90 degrees on a
// vertical bar). The value and the mouse are decided by TTrackBarGeometry; this widget only
// feeds it and paints. The bar never takes the keyboard focus.
//
// Thread rules: main thread only.

#include "TrackBarGeometry.h"

#include <QWidget>

#include <functional>

enum tbOrientation { tbHorizontal, tbVertical };

class TPATrackBar : public QWidget
{
public:
    explicit TPATrackBar(QWidget* parent = nullptr);

    int32_t Position() const { return FGeometry.Position(); }
    void SetPosition(int32_t value);
    int32_t MaxValue() const { return FGeometry.MaxValue(); }
    void SetMaxValue(int32_t value);
    int32_t MinValue() const { return FGeometry.MinValue(); }
    void SetMinValue(int32_t value);
    int32_t TumbSize() const { return FGeometry.TumbSize(); }
    void SetTumbSize(int32_t size);
    bool TumbInvert() const { return FGeometry.TumbInvert(); }
    void SetTumbInvert(bool invert);
    uint8_t TumbBlendFactor() const { return FTumbBlendFactor; }
    void SetTumbBlendFactor(uint8_t factor);
    int32_t TumbBlendBias() const { return FTumbBlendBias; }
    void SetTumbBlendBias(int32_t bias);
    tbOrientation Orientation() const { return FOrientation; }
    void SetOrientation(tbOrientation orientation);
    // Switches the orientation and swaps width and height.
    void ChangeOrientation(tbOrientation orientation);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    Qt::CursorShape TumbCursor() const { return FTumbCursor; }
    void SetTumbCursor(Qt::CursorShape shape) { FTumbCursor = shape; }
    Qt::CursorShape BarCursor() const { return FCursor; }
    void SetBarCursor(Qt::CursorShape shape) { FCursor = shape; }
    bool Pushed() const { return FGeometry.Pushed(); }
    int32_t TumbPosition() const { return FGeometry.TumbPosition(); }

    std::function<void(TPATrackBar* sender)> OnChange;

    QSize sizeHint() const override { return {50, 15}; }

protected:
    // State: 3 disabled, 4 pushed, 2 over the thumb, 1 over the control, 0 otherwise.
    virtual void DrawBar(const QRect& controlRect, const QRect& thumbRect, int state);
    virtual void Change();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int32_t AlongBar(const QPointF& point) const;
    int32_t BarLength() const;
    void Apply(const TTrackBarGeometry::TAnswer& answer);
    void UpdateCursor();

    TTrackBarGeometry FGeometry;
    tbOrientation FOrientation = tbHorizontal;
    uint8_t FTumbBlendFactor = 190;
    int32_t FTumbBlendBias = 0;
    bool FMouseInControl = false;
    QString FCaption;
    Qt::CursorShape FTumbCursor = Qt::ArrowCursor;
    Qt::CursorShape FCursor = Qt::ArrowCursor;
};
