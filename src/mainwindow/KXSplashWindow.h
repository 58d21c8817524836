#pragma once
// The splash window: a borderless, see-through picture centred on the screen above all
// windows while the first start builds its main window. It animates on the GUI thread by a
// 50 ms timer (KXSplashFrames.h); the main window closes it when its own fade-in ends.
//
// Thread rules: GUI thread.

#include "mainwindow/KXSplashFrames.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class TKXSplashWindow : public QWidget
{
    Q_OBJECT
public:
    TKXSplashWindow();

    bool IsValid() const { return FFrames.IsValid(); }
    const TKXSplashFrames& Frames() const { return FFrames; }
    // Centres the window on the primary screen, shows the first frame and starts the timer.
    void Start();
    // Stops composing at once, hides the window and lets it go.
    void CloseSplash();
    // One tick of the timer (the tests drive it themselves).
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TKXSplashFrames FFrames;
    QImage FShown;
    QTimer FTimer;
};

// The program's one splash window: ShowSplash makes and starts it (nothing when its pictures
// are missing); CloseSplash closes it when it is there.
void ShowSplash();
void CloseSplash();
