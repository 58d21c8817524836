#pragma once
// The player bar of the main window's bottom dock: the toolbar "Проигрыватель" (shuffle and
// repeat, the seek bar, the volume bar with its grip and the mute button with the volume
// menu) and the toolbar "Сейсас играет" (the now-playing marquee). Commands go to the driver
// the document's player has selected; the buttons follow it on UpdateState (the window's idle
// round) and the marquee on UpdateNowPlaying (the player's broadcasts).
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"
#include "mainwindow/KXPlayerBarLinks.h"

#include <QObject>
#include <QPoint>

#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TKXMainData;
class TKXList;
class TKXMarquee;
class TKXNowPlayingList;
class TKXPlayerTrackBar;
class TKXVolumeTrackBar;
class TKXSystemVolumeLink;

class TKXPlayerBar : public QObject
{
    Q_OBJECT
public:
    // volume: the system's master volume (nil: the system's own).
    TKXPlayerBar(QMainWindow& window, TKXMainData& data, std::unique_ptr<TCustomVolumeControl> volume = {});
    ~TKXPlayerBar() override;

    void UpdateState();
    // Recreate: the marquee's item is made again (the playing item changed).
    void UpdateNowPlaying(bool recreate);
    // The playing item as a broadcast names it (the player may not answer it yet).
    void ShowNowPlaying(TDBFieldID id);

    QToolBar* PlayerToolbar() const { return FPlayerBar; }
    QToolBar* NowPlayingToolbar() const { return FNowPlayingBar; }
    TKXPlayerTrackBar* SeekBar() const { return FSeekBar; }
    TKXVolumeTrackBar* VolumeBar() const { return FVolumeBar; }
    TKXMarquee* Marquee() const { return FMarquee; }
    QAction* ShufleButton() const { return FShufle; }
    QAction* RepeatButton() const { return FRepeat; }
    QToolButton* MuteButton() const { return FMute; }
    QMenu* VolumePopUp() const { return FVolumePopUp; }
    QAction* VolumePlayer() const { return FVolumePlayer; }
    QAction* VolumeGlobal() const { return FVolumeGlobal; }
    QAction* VolumeMixer() const { return FMixer; }
    // Whether the last right click on the marquee opened its menu.
    bool LastRightClickOpenedMenu() const { return FMenuOpened; }

    // What a right click on the marquee does (with nothing playing: nothing).
    void MarqueeRightClick();
    // A click on the marquee: the properties of the playing item.
    void MarqueeClick();
    // A drag from the marquee: the playing item as a list's row.
    void MarqueeDrag();
    // The hidden one-row list that holds the playing item; drags and menus act on it.
    TKXList* NPMList() const;
    // A grip's resize of the volume bar by x pixels.
    void ResizeVolumeBar(int x);

private:
    void BuildPlayerToolbar();
    void BuildNowPlayingToolbar();
    void SetVolumeMode(bool global);
    void DockChanged(Qt::ToolBarArea area);
    QImage MarqueeImage(const QString& name);

    QMainWindow& FWindow;
    TKXMainData& FData;
    TKXPlayerBarDriver FDriver;
    TKXSystemVolumeLink* FSystemVolume = nullptr; // owned by the volume bar
    QToolBar* FPlayerBar = nullptr;
    QToolBar* FNowPlayingBar = nullptr;
    TKXPlayerTrackBar* FSeekBar = nullptr;
    TKXVolumeTrackBar* FVolumeBar = nullptr;
    TKXMarquee* FMarquee = nullptr;
    QAction *FShufle = nullptr, *FRepeat = nullptr;
    QToolButton* FMute = nullptr;
    QMenu* FVolumePopUp = nullptr;
    QMenu* FMarqueeMenu = nullptr;
    QAction *FVolumePlayer = nullptr, *FVolumeGlobal = nullptr, *FMixer = nullptr;
    bool FMenuOpened = false;
    TDBFieldID FPlaying = nullptr;
    TKXNowPlayingList* FNPMList = nullptr;
};
