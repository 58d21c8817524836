/*
 * Joins a tab bar to a page stack through the tab's data: the stack index of a page is stored in
 * its tab, and a change of the current tab looks that index up to switch the stack. Tab order and
 * page order may therefore differ.
 */
#include "mainwindow/KXBottomPanel.h"

#include "controls/KXIconTheme.h"
#include "mainwindow/KXEqualizerPage.h"
#include "mainwindow/KXLyricsPage.h"
#include "mainwindow/KXSpectrumPage.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TKXBottomPanel::TKXBottomPanel(TKXDataBase& dataBase, std::function<KXBuiltInPlayer*()> builtInPlayer, QWidget* parent)
    : QDockWidget(QStringLiteral("Панель"), parent)
{
    setObjectName(QStringLiteral("PlayListWnd"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPages = new QStackedWidget(body);
    FPages->setObjectName(QStringLiteral("BottomTools"));
    FTabs = new QTabBar(body);
    FTabs->setObjectName(QStringLiteral("BottomTabs"));
    FTabs->setDrawBase(false);
    FTabs->setExpanding(false);
    layout->addWidget(FTabs);
    layout->addWidget(FPages, 1);
    setWidget(body);

    FLyrics = new TKXLyricsPage(dataBase, FPages);
    FEqualizer = new TKXEqualizerPage(builtInPlayer, FPages);
    FSpectrum = new TKXSpectrumPage(builtInPlayer, FPages);
    // The tab strip keeps its own height, whatever the page below asks for (AddPage fixes it).
    AddPage(FLyrics, QStringLiteral("view-media-lyrics"), QStringLiteral("Лирика"));
    AddPage(FEqualizer, QStringLiteral("view-media-equalizer"), QStringLiteral("Эквалайзер"));
    AddPage(FSpectrum, QStringLiteral("view-media-visualization"), QStringLiteral("FFT"));
    connect(FTabs, &QTabBar::currentChanged, this,
            [this](int tab) { FPages->setCurrentIndex(FTabs->tabData(tab).toInt()); });
}

// Pages go to the end of the stack while tabs go to position. A fourth page added at position 0
// gets page index 3 in tab 0, and the indexes stored in the other tabs stay right.
void TKXBottomPanel::AddPage(QWidget* page, const QString& icon, const QString& caption, int position)
{
    const int index = FPages->addWidget(page);
    // A currentChanged raised during the insertion would find no tab data yet, which toInt() reads
    // as page 0.
    const QSignalBlocker quiet(FTabs); // the page shown stays as it is
    const int tab = FTabs->insertTab(position, ThemeIcon(icon), caption);
    FTabs->setTabData(tab, index);
    FTabs->setFixedHeight(FTabs->sizeHint().height());
}

// Selecting the tab switches the stack through currentChanged. A page that was not added has index
// -1, matches no tab and changes nothing.
void TKXBottomPanel::ShowPage(QWidget* page)
{
    const int index = FPages->indexOf(page);
    for (int tab = 0; tab < FTabs->count(); ++tab)
        if (FTabs->tabData(tab).toInt() == index)
            FTabs->setCurrentIndex(tab);
}
