#pragma once
// The links the player bar's sliders need: the document player's current driver as the bars
// see it, the system's master volume (with its mute state) as the volume bar sees it, and the
// volume menu's "Регулятор громкости", which opens the desktop's sound settings.
//
// Thread rules: main thread only.

#include "players/ui/KXBarLinks.h"

#include <QStringList>

#include <memory>

class TCustomPlayer;
class TCustomVolumeControl;
class TKXPlayer;

class TKXPlayerBarDriver : public IKXBarDriver
{
public:
    explicit TKXPlayerBarDriver(TKXPlayer& player) : FPlayer(player) {}
    // Nil while the player has no driver.
    IKXBarDriver* Current();

    int32_t NowPlayningTotalTime() override;
    int32_t Position() override;
    void SetPosition(int32_t ms) override;
    bool IsStopped() override;
    int32_t MaxVolume() override;
    int32_t Volume() override;
    void SetVolume(int32_t volume) override;

private:
    TCustomPlayer& Driver();
    TKXPlayer& FPlayer;
};

class TKXSystemVolumeLink : public IKXSystemVolume
{
public:
    explicit TKXSystemVolumeLink(std::unique_ptr<TCustomVolumeControl> control);
    ~TKXSystemVolumeLink() override;
    bool Enablied() override;
    int32_t MinVolume() override;
    int32_t MaxVolume() override;
    int32_t Volume() override;
    void SetVolume(int32_t volume) override;
    bool Mute();
    void SetMute(bool mute);

private:
    std::unique_ptr<TCustomVolumeControl> FControl;
};

// The desktop files of sound settings looked for, the first found wins.
QStringList SoundSettingsEntries();
// Starts the desktop's sound settings through its launcher ("gio launch <entry>"); false when
// the desktop has no sound settings or no launcher. dataDirs: the XDG data folders to search.
bool OpenSoundSettings(const QStringList& dataDirs);
