/*
 * Runs one splash window through a shared QPointer. ShowSplash creates it and calls Start,
 * timeouts compose the next frame into FShown for paintEvent to draw, and CloseSplash ends the
 * timer and leaves deletion to the event loop.
 */
#include "mainwindow/KXSplashWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<TKXSplashWindow>& TheSplash()
{
    // QPointer turns null by itself once the window is destroyed, however that happens.
    static QPointer<TKXSplashWindow> splash;
    return splash;
}

} // namespace

TKXSplashWindow::TKXSplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      FFrames(LoadSplashPicture(QStringLiteral("FRAME1")), LoadSplashPicture(QStringLiteral("FRAME2")))
{
    setWindowTitle(QStringLiteral("SpashpWnd"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (FFrames.IsValid())
        setFixedSize(FFrames.FrameSize());
    FTimer.setInterval(TKXSplashFrames::TickMs);
    connect(&FTimer, &QTimer::timeout, this, &TKXSplashWindow::Tick);
}

void TKXSplashWindow::Start()
{
    if (!IsValid())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(FFrames.CentredPosition(screen->geometry()));
    FShown = FFrames.ComposeFrame();
    show();
    FTimer.start();
}

void TKXSplashWindow::Tick()
{
    // The timer runs on after the last step; such ticks end here without a repaint.
    if (!FFrames.Tick())
        return;
    FShown = FFrames.ComposeFrame();
    update();
}

void TKXSplashWindow::CloseSplash()
{
    FFrames.Close();
    FTimer.stop();
    hide();
    deleteLater();
}

void TKXSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode overwrites old pixels with transparency; SourceOver would leave them unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, FShown);
}

void ShowSplash()
{
    if (TheSplash())
        return;
    auto* splash = new TKXSplashWindow(); // frees itself when closed
    if (!splash->IsValid()) {
        delete splash; // no pictures: the program starts without a splash
        return;
    }
    TheSplash() = splash;
    splash->Start();
}

void CloseSplash()
{
    if (TKXSplashWindow* splash = TheSplash())
        splash->CloseSplash();
    // The window lives until the event loop deletes it, so without this an immediate ShowSplash
    // would find it and return.
    TheSplash() = nullptr;
}
