#pragma once
// TFixPageControl: a page control that draws its tabs itself: the page's picture at the
// tab's left, then the caption centred in the rest of the tab on one line, with "&" shown as
// it stands (captions are often catalogue texts, never keyboard mnemonics). Main thread only.

#include <QTabBar>
#include <QTabWidget>

class TFixTabBar : public QTabBar
{
public:
    explicit TFixTabBar(QWidget* parent = nullptr);

    // Where the tab's picture and caption go inside the tab's rectangle.
    static QRect ImageRect(const QRect& tab, const QSize& image);
    static QRect TextRect(const QRect& tab, int imageWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    void DrawTab(QPainter& painter, int index);
};

class TFixPageControl : public QTabWidget
{
public:
    explicit TFixPageControl(QWidget* parent = nullptr);
};
