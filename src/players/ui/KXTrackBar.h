#pragma once
// The player toolbar's two sliders. TKXBaseTrackBar binds a slider to the document (through
// the source of its player's driver) and owns the update timer. TKXPlayerTrackBar, the seek
// bar, follows the current track every 500 ms, shows "elapsed/length" and seeks when the
// mouse is released. TKXVolumeTrackBar shows and sets, every second, the system's master
// volume, or the player's volume where the master volume cannot be reached (then for good).
//
// Thread rules: main thread only; the timers are the window's timers.

#include "players/ui/KXBarLinks.h"
#include "players/ui/PATrackBar.h"

#include <QTimer>

#include <memory>

class TKXBaseTrackBar : public TPATrackBar
{
public:
    explicit TKXBaseTrackBar(QWidget* parent = nullptr);

    // Binding a source stands for binding the document; an empty source unbinds.
    void SetDataSet(TKXBarDriverSource source) { FDataSet = std::move(source); }
    bool HasDataSet() const { return bool(FDataSet); }
    QTimer& UpdateTimer() { return FUpdateTimer; }

    virtual void TimerTick() = 0;

protected:
    // The driver, nil without a document or while the player has none.
    IKXBarDriver* Driver() const { return FDataSet ? FDataSet() : nullptr; }

private:
    TKXBarDriverSource FDataSet;
    QTimer FUpdateTimer;
};

class TKXPlayerTrackBar : public TKXBaseTrackBar
{
public:
    explicit TKXPlayerTrackBar(QWidget* parent = nullptr);
    void TimerTick() override;

protected:
    void Change() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

enum TVolumeMode { vmPlayer, vmGlobal };

class TKXVolumeTrackBar : public TKXBaseTrackBar
{
public:
    explicit TKXVolumeTrackBar(QWidget* parent = nullptr,
                               std::unique_ptr<IKXSystemVolume> globalVolume = {});

    TVolumeMode Mode() const { return FMode; }
    void SetMode(TVolumeMode mode) { FMode = mode; }
    IKXSystemVolume* GlobalVolume() const { return FGlobalVolume.get(); }

    void TimerTick() override;
    virtual uint8_t VolumePt();
    // Writing takes the bar's Position as the percentage, whatever the argument says.
    virtual void SetVolumePt(uint8_t value);

protected:
    void Change() override;

private:
    bool ReadVolume();
    void ShowPercent();

    std::unique_ptr<IKXSystemVolume> FGlobalVolume;
    TVolumeMode FMode = vmGlobal;
    int32_t FVolumeMax = 0;
    int32_t FVolumeCur = 0;
    bool isInternalChange = true;
};
