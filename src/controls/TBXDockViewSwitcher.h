#pragma once
// TTBXDockViewSwitcher: the thin bar at an edge of the main window that hides and shows a dock
// panel. A small triangle points to the edge while the panel is shown and away from it while
// hidden; files dragged over the bar of a hidden panel open it after a second, so they can
// be dropped into it. Main thread only.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

enum class TSwitcherAlign { alNone, alTop, alBottom, alLeft, alRight };
enum class TSwitcherArrow { None, Left, Right, Up, Down };

// The direction of the triangle for a bar on the given edge.
TSwitcherArrow DockSwitcherArrow(TSwitcherAlign align, bool panelShown);
// The bar's colour while the pointer is over it: each of red, green and blue becomes |v - 50|.
QColor DockSwitcherHotColor(const QColor& color);

class TTBXDockViewSwitcher : public QWidget
{
public:
    static constexpr int DragOpenDelayMs = 1000;

    explicit TTBXDockViewSwitcher(QWidget* parent = nullptr);

    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* control) { FControl = control; update(); }
    TSwitcherAlign Align() const { return FAlign; }
    void SetAlign(TSwitcherAlign align);
    bool ShowOnDragOwer = true;
    bool MouseInControl() const { return FMouseInControl; }
    // Toggles the panel, repaints and raises OnClick, as a click on the bar does.
    void Click();

    std::function<void(TTBXDockViewSwitcher* sender)> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    bool PanelShown() const;
    bool WantsDrag(const QDropEvent& event) const;
    QPolygon ArrowPolygon(TSwitcherArrow arrow) const;

    QPointer<QWidget> FControl; // cleared when the panel is freed
    TSwitcherAlign FAlign = TSwitcherAlign::alLeft;
    bool FMouseInControl = false;
    QTimer* FDragTimer; // owned as a child
};
