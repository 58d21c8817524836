#include "mainwindow/KXPlayerPanes.h"

#include "catalogue/KXNotifications.h"
#include "mainwindow/KXBottomPanel.h"
#include "mainwindow/KXEqualizerPage.h"
#include "mainwindow/KXLyricsPage.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXPlayerBar.h"
#include "players/KXPlayer.h"
#include "players/LibZPlayPlayer.h"
#include "players/volume/VolumeControl.h"
#include "views/document/KXDBEar.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QThread>

TKXPlayerPanes::TKXPlayerPanes(QMainWindow& window, TKXMainData& data, std::unique_ptr<TCustomVolumeControl> volume)
    : QObject(&window), FData(data)
{
    setObjectName(QStringLiteral("PlayerPanes"));
    FBar = new TKXPlayerBar(window, data, std::move(volume));
    FPanel = new TKXBottomPanel(data.KXDataSet().DataBase(), [this] { return BuiltInPlayer(); }, &window);
    window.addDockWidget(Qt::BottomDockWidgetArea, FPanel);
    FEar = std::make_unique<TKXDBEar>();
    FEar->DataSet = &data.KXDataSet();
    FEar->OnNotify = [this](TKXDataBase*, uint32_t reason, void* data1, void* data2) { KXDB_Notify(reason, data1, data2); };
}

TKXPlayerPanes::~TKXPlayerPanes() = default;

KXBuiltInPlayer* TKXPlayerPanes::BuiltInPlayer() const
{
    auto* driver = dynamic_cast<TLibZPlayPlayer*>(FData.Player().Control());
    return driver ? &driver->Core() : nullptr;
}

void TKXPlayerPanes::KXDB_Notify(uint32_t reason, void* data1, void* data2)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    TKXLyricsPage& lyrics = *FPanel->LyricsPage();
    switch (reason) {
    case kxnPlayerItemChanged: FBar->ShowNowPlaying(static_cast<TDBFieldID>(data2)); break;
    case kxnFieldsChanged:
    case kxnCoverCacheChanged:
        FBar->UpdateNowPlaying(false);
        if (reason == kxnFieldsChanged && lyrics.LirMonitorItem())
            lyrics.SetLirMonitorItem(lyrics.LirMonitorItem());
        break;
    case kxnItemsDeleted:
        if (const auto* ids = static_cast<const TDBFieldIDList*>(data1); ids && lyrics.LirMonitorItem())
            if (std::find(ids->begin(), ids->end(), lyrics.LirMonitorItem()) != ids->end())
                lyrics.SetLirMonitorItem(nullptr);
        FBar->UpdateNowPlaying(true);
        break;
    case kxnCleared:
        lyrics.SetLirMonitorItem(nullptr);
        FBar->UpdateNowPlaying(true);
        break;
    case kxnPlayerDriverChanged:
        FPanel->EqualizerPage()->UpdateEqualizerPanel();
        FBar->UpdateState();
        break;
    default: break;
    }
}

TKXPlayerPanes* InstallPlayerPanes(QMainWindow& window, TKXMainData& data)
{
    return new TKXPlayerPanes(window, data);
}
