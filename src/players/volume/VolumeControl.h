#pragma once
// The system's master volume as the volume bar uses it instead of the player's own volume.
// TCustomVolumeControl is the small interface with its base answers (not enabled, 0 to 100,
// muted, volume 0); TVolumeControl works on the channels of the default output of the sound
// server, keeping the balance between them when the volume changes. A failure never leaves
// these classes: a control that cannot reach its mixer is disabled and gives the base answers,
// and the volume bar then uses the player's volume. Main thread only.

#include "players/volume/SystemMixer.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCustomVolumeControl
{
public:
    virtual ~TCustomVolumeControl() = default;

    virtual bool Enablied() const { return false; }
    virtual uint32_t MaxVolume() const { return 100; }
    virtual uint32_t MinVolume() const { return 0; }
    virtual bool Mute() { return true; }
    virtual uint32_t Volume() { return 0; }
    virtual void SetMute(bool) {}
    virtual void SetVolume(uint32_t) {}
};

class TVolumeControl : public TCustomVolumeControl
{
public:
    // mixer: nullptr gives a disabled control.
    explicit TVolumeControl(std::unique_ptr<ISystemMixer> mixer);

    bool Enablied() const override { return FEnablied; }
    uint32_t MaxVolume() const override { return ISystemMixer::NormVolume; }
    uint32_t MinVolume() const override { return 0; }
    // The loudest channel; 0 when disabled or unreadable.
    uint32_t Volume() override;
    // Sets the loudest channel to the value and the others in proportion.
    void SetVolume(uint32_t value) override;
    bool Mute() override;
    void SetMute(bool mute) override;

    uint8_t Channels() const { return FChannels; }
    // Percent 0 to 100, 50 the centre: right / (left + right). Only with two channels; else 50.
    double Balance();
    void SetBalance(double balance);
    // Channels counted from 0; 0 for a channel the output does not have.
    uint32_t GetVolumeChannels(int channel);
    void SetVolumeChannels(int channel, uint32_t value);

    // Reads or writes every channel value; a failed read disables the control.
    bool GetChannels();
    bool SetChannels();

private:
    std::unique_ptr<ISystemMixer> FMixer;
    uint8_t FChannels = 0;
    std::vector<uint32_t> FVolChannels;
    bool FEnablied = false;
};

// The control over the running sound server (disabled when none runs).
std::unique_ptr<TCustomVolumeControl> CreateSystemVolumeControl();
