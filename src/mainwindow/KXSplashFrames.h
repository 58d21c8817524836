#pragma once
// The splash window's pictures and their timing, without the window. FRAME1 shows alone for
// the first ten ticks of 50 ms; then FRAME2 fades in over it at the same origin in ten steps,
// at full strength one second later. The frame is FRAME1's width and 30 pixels taller than it.
// Once the splash is closing, no frame is composed any more.
//
// Thread rules: the GUI thread (the window's timer drives it).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

// A picture of the program's resources ("FRAME1", "FRAME2") as a premultiplied 32-bit image;
// a null image when it is missing.
QImage LoadSplashPicture(const QString& name);

// Multiplies every pixel's opacity by factor (0..1); the image stays premultiplied.
void ScaleBitmapAlpha(QImage& image, double factor);

class TKXSplashFrames
{
public:
    static constexpr int TickMs = 50;
    static constexpr int ExtraHeight = 30;

    TKXSplashFrames(QImage frame1, QImage frame2);

    bool IsValid() const { return !FFrame1.isNull(); }
    QSize FrameSize() const { return {FFrame1.width(), FFrame1.height() + ExtraHeight}; }
    // Centred by FRAME1's own height, as the window has always been placed.
    QPoint CentredPosition(const QRect& screen) const;

    // One timer tick: true when a new frame is to be shown.
    bool Tick();
    void Close() { FClosing = true; }
    bool Closing() const { return FClosing; }
    uint8_t Step() const { return FStep; }
    // How far FRAME2 has come: (step - 100) / 200, at most 1; FRAME2's opacity is twice it.
    double MixValue() const;
    QImage ComposeFrame() const;

private:
    QImage FFrame1;
    QImage FFrame2;
    uint8_t FStep = 0;
    bool FClosing = false;
};
