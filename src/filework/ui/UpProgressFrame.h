#pragma once
// TUpProgressFrame: one hidden update run in the background-tasks popup, mirroring its
// progress window: caption and phase, the current item, the bar and the counts. A click on it
// shows the run's window.
//
// Thread rules: main thread only.

#include <QFrame>

#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class TKXUpdateSession;

class TUpProgressFrame final : public QFrame
{
public:
    TUpProgressFrame(QWidget* owner, TKXUpdateSession& updater);

    TKXUpdateSession& Updater() const { return FUpdater; }
    // Moving the mouse over the frame hides a hint-like popup.
    bool CancelHintOnMouseMove = false;
    void UpdateFace();

    // After a click has shown the run's window.
    std::function<void()> OnShowUpdater;
    // The mouse moved over the frame (without Ctrl) while CancelHintOnMouseMove is set.
    std::function<void()> OnCancelHint;

    QGroupBox* GroupBox;
    QLabel* Label2;
    QProgressBar* ProgressBar1;
    QLabel* Label3;
    QLabel* Label1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKXUpdateSession& FUpdater;
};
