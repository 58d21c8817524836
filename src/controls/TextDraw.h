#pragma once
// TTextDraw: a text label that draws its caption with chosen text flags (alignment, ellipsis
// at the end or in the middle of a path, tabs, one line) and can size itself to its text up
// to a maximum width. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>

enum TPADrawParam : uint32_t {
    paDT_CENTER = 1u << 0,
    paDT_END_ELLIPSIS = 1u << 1,
    paDT_PATH_ELLIPSIS = 1u << 2,
    paDT_EXPANDTABS = 1u << 3,
    paDT_LEFT = 1u << 4,
    paDT_NOPREFIX = 1u << 5,
    paDT_RIGHT = 1u << 6,
    paDT_SINGLELINE = 1u << 7,
    paDT_TABSTOP = 1u << 8,
};
using TPADrawParams = uint32_t;

class TTextDraw : public QWidget
{
public:
    explicit TTextDraw(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TPADrawParams DrawParam() const { return FDrawParam; }
    void SetDrawParam(TPADrawParams params);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    // Only stored: an auto-sized label needs it set before its caption to be visible.
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int width) { FMaxWidth = width; }
    void SetColor(const QColor& color);

    // The caption as it is drawn into a box of the given width (ellipsis applied).
    QString DisplayedText(int width) const;

    std::function<void(TTextDraw* sender)> OnMouseEnter;
    std::function<void(TTextDraw* sender)> OnMouseLeave;
    std::function<void(TTextDraw* sender)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextFlags() const;
    void AdjustSize();

    QString FCaption;
    TPADrawParams FDrawParam = paDT_EXPANDTABS | paDT_LEFT | paDT_NOPREFIX | paDT_SINGLELINE;
    bool FAutoSize = false;
    int FMaxWidth = 0;
};
