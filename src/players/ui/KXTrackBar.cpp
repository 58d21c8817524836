/*
 * Keeps two sliders in step with the player by polling on a timer, and carries the user's moves
 * back to it. A tick reads the driver and calls SetPosition, which raises Change when the value
 * differs; a drag raises the same Change. The seek bar uses Change only for its caption and seeks
 * on release, while the volume bar writes the volume from Change and needs a flag to tell its own
 * updates from the user's.
 */
#include "KXTrackBar.h"

#include "util/BroxTextUtils.h"

#include <QMouseEvent>

#include <cmath>

TKXBaseTrackBar::TKXBaseTrackBar(QWidget* parent) : TPATrackBar(parent)
{
    QObject::connect(&FUpdateTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TKXPlayerTrackBar::TKXPlayerTrackBar(QWidget* parent) : TKXBaseTrackBar(parent)
{
    UpdateTimer().start(500);
}

void TKXPlayerTrackBar::TimerTick()
{
    IKXBarDriver* driver = Driver();
    // While the thumb is held the poll stays away, or it would pull the thumb from under the
    // mouse.
    if (!driver || Pushed())
        return;
    // The length goes first: SetPosition places the thumb by it and raises Change, which puts it
    // in the caption.
    SetMaxValue(driver->NowPlayningTotalTime());
    SetPosition(driver->Position());
}

void TKXPlayerTrackBar::Change()
{
    TKXBaseTrackBar::Change();
    if (!HasDataSet())
        return;
    IKXBarDriver* driver = Driver();
    if (!driver || driver->IsStopped()) {
        SetCaption(QString());
        return;
    }
    SetCaption(SecondsToStr(Position() / 1000) + u'/' + SecondsToStr(MaxValue() / 1000));
}

void TKXPlayerTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class ends the push first, so polling may resume once this handler is done.
    TKXBaseTrackBar::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Seeking happens once, on release, not on every step of the drag.
    if (IKXBarDriver* driver = Driver())
        driver->SetPosition(Position());
}

TKXVolumeTrackBar::TKXVolumeTrackBar(QWidget* parent, std::unique_ptr<IKXSystemVolume> globalVolume)
    : TKXBaseTrackBar(parent), FGlobalVolume(std::move(globalVolume))
{
    UpdateTimer().start(1000);
}

bool TKXVolumeTrackBar::ReadVolume()
{
    if (!HasDataSet())
        return false;
    if (FMode == vmGlobal) {
        if (FGlobalVolume && FGlobalVolume->Enablied()) {
            // Shifted so that the scale starts at 0: a range of 10 .. 60 at 35 reads as 25 of 50,
            // and SetVolumePt adds the minimum back.
            FVolumeMax = FGlobalVolume->MaxVolume() - FGlobalVolume->MinVolume();
            FVolumeCur = FGlobalVolume->Volume() - FGlobalVolume->MinVolume();
            return true;
        }
        // The master volume cannot be reached here: the player's volume from now on.
        FMode = vmPlayer;
    }
    setEnabled(true);
    IKXBarDriver* driver = Driver();
    FVolumeMax = driver ? driver->MaxVolume() : 0;
    FVolumeCur = driver ? driver->Volume() : 0;
    return true;
}

uint8_t TKXVolumeTrackBar::VolumePt()
{
    ReadVolume();
    // Without a driver the maximum is 0, which must not become a divisor.
    if (FVolumeMax == 0)
        return 0;
    return uint8_t(std::clamp<long>(std::lround(double(FVolumeCur) / FVolumeMax * 100), 0, 255));
}

void TKXVolumeTrackBar::SetVolumePt(uint8_t)
{
    ReadVolume();
    // 40 percent of a maximum of 255 is 102.
    const int32_t value = Position() < 1 ? 0 : int32_t(std::lround(Position() * double(FVolumeMax) / 100));
    if (FMode == vmPlayer) {
        if (IKXBarDriver* driver = Driver())
            driver->SetVolume(value);
    } else if (FGlobalVolume) {
        FGlobalVolume->SetVolume(value + FGlobalVolume->MinVolume());
    }
    ShowPercent();
}

void TKXVolumeTrackBar::ShowPercent()
{
    SetCaption(QString::number(Position()) + u'%');
}

void TKXVolumeTrackBar::TimerTick()
{
    if (HasDataSet() && !Pushed()) {
        // SetPosition raises Change before it returns. The flag keeps that call from writing the
        // rounded percentage back as a new volume.
        isInternalChange = true;
        SetPosition(VolumePt());
    }
    isInternalChange = false;
    ShowPercent();
}

void TKXVolumeTrackBar::Change()
{
    TKXBaseTrackBar::Change();
    if (!isInternalChange)
        SetVolumePt(uint8_t(Position()));
}
