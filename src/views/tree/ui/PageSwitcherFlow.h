#pragma once
// TPageSwitcherFlow: the page switcher's buttons laid out in rows that wrap at the widget's
// width, for the switcher's wrap mode. It shows one flat button per action it is given (the
// same actions as the switcher toolbar, so checking, captions and icons stay in step) and
// asks for the height its rows need at a given width.
//
// Thread rules: main thread only.
#include <QWidget>

#include <vector>

class QToolButton;

class TPageSwitcherFlow : public QWidget
{
public:
    explicit TPageSwitcherFlow(QWidget* parent = nullptr);

    QAction* ActionAt(const QPoint& at) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void actionEvent(QActionEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the buttons for width (when place is set) and returns the height they take.
    int Arrange(int width, bool place) const;

    std::vector<QToolButton*> FButtons; // in the order of actions()
};
