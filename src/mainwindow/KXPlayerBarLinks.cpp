/*
 * Thin adapters that let the player bar's sliders reach the selected player driver and the system
 * volume control, plus the search that starts the desktop's sound settings. The driver adapter
 * keeps no driver of its own: each call asks the player again, so a change of driver takes effect
 * at once.
 */
#include "mainwindow/KXPlayerBarLinks.h"

#include "platform/DesktopLauncher.h"
#include "players/KXPlayer.h"
#include "players/volume/VolumeControl.h"

#include <QFileInfo>
#include <QStandardPaths>

IKXBarDriver* TKXPlayerBarDriver::Current() { return FPlayer.Control() ? this : nullptr; }

// Dereferences the control unchecked, so the forwarding methods may be called only while Current()
// is not nil.
TCustomPlayer& TKXPlayerBarDriver::Driver() { return *FPlayer.Control(); }
int32_t TKXPlayerBarDriver::NowPlayningTotalTime() { return Driver().NowPlayningTotalTime(); }
int32_t TKXPlayerBarDriver::Position() { return Driver().Position(); }
void TKXPlayerBarDriver::SetPosition(int32_t ms) { Driver().SetPosition(ms); }
bool TKXPlayerBarDriver::IsStopped()
{
    // An unknown state counts as stopped, while a paused driver does not.
    const TPlayState state = Driver().PlayState();
    return state == psStop || state == psUnknown;
}
int32_t TKXPlayerBarDriver::MaxVolume() { return Driver().MaxVolume(); }
int32_t TKXPlayerBarDriver::Volume() { return Driver().Volume(); }
void TKXPlayerBarDriver::SetVolume(int32_t volume) { Driver().SetVolume(volume); }

TKXSystemVolumeLink::TKXSystemVolumeLink(std::unique_ptr<TCustomVolumeControl> control)
    : FControl(control ? std::move(control) : std::make_unique<TCustomVolumeControl>())
{
}
TKXSystemVolumeLink::~TKXSystemVolumeLink() = default;
bool TKXSystemVolumeLink::Enablied() { return FControl->Enablied(); }
int32_t TKXSystemVolumeLink::MinVolume() { return int32_t(FControl->MinVolume()); }
int32_t TKXSystemVolumeLink::MaxVolume() { return int32_t(FControl->MaxVolume()); }
int32_t TKXSystemVolumeLink::Volume() { return int32_t(FControl->Volume()); }
// Clamped before the unsigned conversion: -1 would otherwise become 4294967295 instead of 0.
void TKXSystemVolumeLink::SetVolume(int32_t volume) { FControl->SetVolume(uint32_t(std::max(0, volume))); }
bool TKXSystemVolumeLink::Mute() { return FControl->Mute(); }
void TKXSystemVolumeLink::SetMute(bool mute) { FControl->SetMute(mute); }

QStringList SoundSettingsEntries()
{
    return {QStringLiteral("gnome-sound-panel.desktop"), QStringLiteral("kcm_pulseaudio.desktop"),
            QStringLiteral("org.pulseaudio.pavucontrol.desktop"), QStringLiteral("pavucontrol.desktop"),
            QStringLiteral("xfce4-mixer.desktop")};
}

bool OpenSoundSettings(const QStringList& dataDirs)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (launcher.isEmpty())
        return false;
    // The entry's rank outweighs the folder's: an earlier entry in the last folder beats a later
    // entry in the first.
    for (const QString& entry : SoundSettingsEntries())
        for (const QString& dir : dataDirs) {
            const QString path = dir + QStringLiteral("/applications/") + entry;
            // The first file found decides the result; if its launch fails, no further entry is
            // tried.
            if (QFileInfo(path).isFile())
                return DesktopLauncher().StartDetached(launcher, {QStringLiteral("launch"), path});
        }
    return false;
}
