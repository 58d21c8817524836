#pragma once
// The main window's bottom dock panel "PlayListWnd": a tab strip switching its pages (the
// play lists, the active list, the history and the explorer when they are inserted, then
// "Лирика", "Эквалайзер" and "FFT"); each tab carries the index of its page.
//
// Thread rules: main thread only.

#include <QDockWidget>

#include <functional>

class QStackedWidget;
class QTabBar;
class KXBuiltInPlayer;
class TKXDataBase;
class TKXEqualizerPage;
class TKXLyricsPage;
class TKXSpectrumPage;

class TKXBottomPanel : public QDockWidget
{
    Q_OBJECT
public:
    TKXBottomPanel(TKXDataBase& dataBase, std::function<KXBuiltInPlayer*()> builtInPlayer, QWidget* parent = nullptr);

    QTabBar* BottomTabs() const { return FTabs; }
    QStackedWidget* BottomTools() const { return FPages; }
    TKXLyricsPage* LyricsPage() const { return FLyrics; }
    TKXEqualizerPage* EqualizerPage() const { return FEqualizer; }
    TKXSpectrumPage* SpectrumPage() const { return FSpectrum; }
    void ShowPage(QWidget* page);
    // A page with its tab at position (-1: after the others).
    void AddPage(QWidget* page, const QString& icon, const QString& caption, int position = -1);

private:
    QTabBar* FTabs = nullptr;
    QStackedWidget* FPages = nullptr;
    TKXLyricsPage* FLyrics = nullptr;
    TKXEqualizerPage* FEqualizer = nullptr;
    TKXSpectrumPage* FSpectrum = nullptr;
};
