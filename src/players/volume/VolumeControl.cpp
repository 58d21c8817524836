/*
 * Presents the mixer's separate channel volumes as one volume and a balance. Methods that change
 * volumes refresh FVolChannels through GetChannels, alter that copy and write it back with
 * SetChannels. One failed read or a changed channel count clears FEnablied, and only the
 * constructor sets it, so the control then stays disabled.
 */
#include "players/volume/VolumeControl.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t RoundHalfEven(double value)
{
    // In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return uint32_t(std::nearbyint(value));
}

} // namespace

TVolumeControl::TVolumeControl(std::unique_ptr<ISystemMixer> mixer) : FMixer(std::move(mixer))
{
    if (!FMixer)
        return;
    const std::optional<std::vector<uint32_t>> volumes = FMixer->ChannelVolumes();
    if (!volumes)
        return;
    FVolChannels = *volumes;
    FChannels = uint8_t(std::min<size_t>(FVolChannels.size(), 255));
    FVolChannels.resize(FChannels);
    FEnablied = true;
}

bool TVolumeControl::GetChannels()
{
    if (!FEnablied)
        return false;
    const std::optional<std::vector<uint32_t>> volumes = FMixer->ChannelVolumes();
    if (!volumes || volumes->size() != FChannels) {
        FEnablied = false; // the output went away or changed under us
        return false;
    }
    FVolChannels = *volumes;
    return true;
}

bool TVolumeControl::SetChannels()
{
    return FEnablied && FMixer->SetChannelVolumes(FVolChannels);
}

uint32_t TVolumeControl::Volume()
{
    if (!GetChannels() || FVolChannels.empty())
        return 0;
    return *std::max_element(FVolChannels.begin(), FVolChannels.end());
}

void TVolumeControl::SetVolume(uint32_t value)
{
    if (!GetChannels() || FVolChannels.empty())
        return;
    const uint32_t loudest = *std::max_element(FVolChannels.begin(), FVolChannels.end());
    // Channels 40000 and 20000 set to 30000 become 30000 and 15000. When all are 0 there is no
    // ratio to keep, so each gets the value. The product is taken in double because it can exceed
    // 32 bits.
    for (uint32_t& channel : FVolChannels)
        channel = loudest == 0 ? value : RoundHalfEven(double(value) * channel / loudest);
    SetChannels();
}

bool TVolumeControl::Mute()
{
    if (!FEnablied)
        return TCustomVolumeControl::Mute();
    // An unreadable mute switch counts as muted, like the base answer.
    return FMixer->Muted().value_or(true);
}

void TVolumeControl::SetMute(bool mute)
{
    if (FEnablied)
        FMixer->SetMuted(mute);
}

double TVolumeControl::Balance()
{
    if (FChannels != 2 || !GetChannels())
        return 50;
    const double left = FVolChannels[0];
    const double right = FVolChannels[1];
    return left + right == 0 ? 50 : right / (left + right) * 100;
}

void TVolumeControl::SetBalance(double balance)
{
    if (FChannels != 2 || !GetChannels())
        return;
    balance = std::clamp(balance, 0.0, 100.0);
    const uint32_t loudest = std::max(FVolChannels[0], FVolChannels[1]);
    // The louder level goes to the favoured side, so Volume() stays the same. Balance 75 with
    // loudest 40000 gives right 40000 and left 40000 * 25 / 75 = 13333. The divisor is at least 50
    // in both branches.
    if (balance >= 50) {
        FVolChannels[1] = loudest;
        FVolChannels[0] = RoundHalfEven(loudest * (100 - balance) / balance);
    } else {
        FVolChannels[0] = loudest;
        FVolChannels[1] = RoundHalfEven(balance * loudest / (100 - balance));
    }
    SetChannels();
}

uint32_t TVolumeControl::GetVolumeChannels(int channel)
{
    // The index is tested first, so a bad one costs no server request.
    if (channel < 0 || channel >= FChannels || !GetChannels())
        return 0;
    return FVolChannels[size_t(channel)];
}

void TVolumeControl::SetVolumeChannels(int channel, uint32_t value)
{
    if (channel < 0 || channel >= FChannels || !GetChannels())
        return;
    FVolChannels[size_t(channel)] = value;
    SetChannels();
}

std::unique_ptr<TCustomVolumeControl> CreateSystemVolumeControl()
{
    return std::make_unique<TVolumeControl>(OpenSystemMixer());
}
