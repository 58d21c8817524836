#pragma once
// TTreeSeparator: a separator line that fades towards the right, and DrawFadingLine, the
// routine behind it that the group bands of the album view, the catalogue tree and list and
// the play-list tree draw their separating lines with. Main thread only.

#include <QColor>
#include <QWidget>

class QPainter;

// Fills Rect with Color, opaque at the left and fading to nothing at the right: column x of a
// band W wide gets alpha round(255 x (W - x) / W), halves to the even neighbour. Nothing for an
// empty Rect.
void DrawFadingLine(QPainter& painter, const QRect& rect, const QColor& color);

class TTreeSeparator : public QWidget
{
public:
    explicit TTreeSeparator(QWidget* parent = nullptr);

    QColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(const QColor& color);
    int SeparatorHeight() const { return FSeparatorHeight; }
    void SetSeparatorHeight(int height);
    // The band the line is drawn in: SeparatorHeight rows, vertically centred, from one pixel
    // inside the left edge to one pixel inside the right edge.
    QRect BandRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FSeparatorColor = QColor(0x80, 0x80, 0x80);
    int FSeparatorHeight = 1;
};
