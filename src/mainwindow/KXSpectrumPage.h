#pragma once
// The bottom panel's page "FFT": the built-in player's live spectrum, drawn every 50 ms while
// the page is visible, with the display options of its context menu (graph type, number of
// points, scale, grid, sub-grid, linear axis) kept by the player.
//
// Thread rules: main thread only.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class QMenu;
class KXBuiltInPlayer;

class TKXSpectrumPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TimerMs = 50;
    TKXSpectrumPage(std::function<KXBuiltInPlayer*()> player, QWidget* parent = nullptr);
    QMenu* SpectrumPopUp() const { return FMenu; }
    // Ticks the menu's items from the player, as opening the menu does.
    void UpdateMenu();
    // The spectrum's background: the darkened part of the window background under the page,
    // drawn half through when shown; a window without a background keeps the plain one.
    void SetBackground(const QImage& picture, bool shown);
    const QImage& FFTBack() const { return FBack; }
    bool BackgroundShown() const { return FBackShown && !FBack.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildMenu();
    std::function<KXBuiltInPlayer*()> FPlayer;
    QTimer FTimer;
    QMenu* FMenu = nullptr;
    QImage FBack;
    bool FBackShown = false;
};
