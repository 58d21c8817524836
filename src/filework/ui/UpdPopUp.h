#pragma once
// TUpdPopUp "Фоновые задачи": a small stay-on-top window with one frame per update run whose
// progress window is hidden. It refreshes every 200 ms while shown and whenever a run comes,
// goes, or shows or hides its window, and hides itself when no hidden run remains. Opened as
// a hint (no border, without focus, closed by the next key or click) or as a tool window.
//
// Thread rules: main thread only.

#include <QPoint>
#include <QWidget>

#include <vector>

class QTimer;
class QVBoxLayout;
class TUpProgressFrame;

class TUpdPopUp final : public QWidget
{
public:
    explicit TUpdPopUp(QWidget* parent = nullptr);
    ~TUpdPopUp() override;

    // Opens the popup at the point (see ShowBackgroundTasks).
    void Popup(const QPoint& point, bool hintLike, bool toBottom);
    // Rebuilds the frames for the hidden runs and resizes.
    void UpdateFace();
    const std::vector<TUpProgressFrame*>& Frames() const { return FFrames; }
    bool HintLike() const { return FHintLike; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The popup stays anchored to its point when its frames change its size.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceAtPoint();

    bool FHintLike = false;
    bool FToBottom = false;
    QPoint FShowPoint;
    QTimer* Timer1;
    QVBoxLayout* FLayout;
    std::vector<TUpProgressFrame*> FFrames;
    int FListenHandle = 0;
};

// The program's one popup, made on first use.
TUpdPopUp& BackgroundTasksPopup();
// The main window's entry: opens the popup at the point unless it is shown already; it shows
// only when there is a hidden run. ToBottom: the popup's right edge at the point's x, opening
// downwards 22 pixels below it; else its left edge at x and its bottom at y.
void ShowBackgroundTasks(const QPoint& point, bool hintLike, bool toBottom);
