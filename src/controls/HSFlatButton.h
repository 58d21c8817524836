#pragma once
// A push button drawn flat in colours of its own, rectangular or with rounded corners; the
// balloon message box builds its buttons from it. The whole face is drawn off-screen and
// copied, so it never flickers.
// Main thread.

#include <QPushButton>

enum THSButtonShape { hbsRect, hbsRoundRect };
enum THSButtonState { hbsNormalState, hbsPressedState, hbsDisabledState };

class THSFlatButton : public QPushButton
{
    Q_OBJECT
public:
    explicit THSFlatButton(QWidget* parent = nullptr);
    THSFlatButton(const QString& caption, QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& color);
    QColor DownColor() const { return FDownColor; }
    void SetDownColor(const QColor& color);
    QColor FocusRectColor() const { return FFocusRectColor; }
    void SetFocusRectColor(const QColor& color);
    THSButtonShape Shape() const { return FShape; }
    void SetShape(THSButtonShape shape);
    QColor ColorHighlight() const { return FColorHighlight; }
    void SetColorHighlight(const QColor& color);
    QColor ColorShadow() const { return FColorShadow; }
    void SetColorShadow(const QColor& color);

    THSButtonState DrawState() const;
    // Focused, or the default button while no other button has the focus.
    bool IsFocused() const;
    bool EnterFlag() const { return FEnterFlag; }

    // The face as it is drawn now.
    QImage Face() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetAndRepaint(QColor& field, const QColor& value);
    void DrawFace(QPainter& painter) const;

    QColor FColor;
    QColor FBorderColor;
    QColor FDownColor;
    QColor FFocusRectColor;
    THSButtonShape FShape = hbsRect;
    QColor FColorHighlight;
    QColor FColorShadow;
    bool FEnterFlag = false;
};
