#pragma once
// The system's master volume: the channel volumes and the mute switch of the default output
// device of the sound server (PulseAudio, or PipeWire speaking its protocol). Volumes are in
// the server's units, 0 to NormVolume (100 %). Where no sound server runs, opening gives no
// mixer, and a mixer whose server goes away answers nothing: callers then fall back to their
// own volume. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ISystemMixer
{
public:
    static constexpr uint32_t NormVolume = 0x10000;

    virtual ~ISystemMixer() = default;
    // One value per channel of the default output, or nothing when it cannot be read.
    virtual std::optional<std::vector<uint32_t>> ChannelVolumes() = 0;
    virtual bool SetChannelVolumes(const std::vector<uint32_t>& volumes) = 0;
    virtual std::optional<bool> Muted() = 0;
    virtual bool SetMuted(bool muted) = 0;
};

// The mixer of the running sound server; nullptr when none answers within a short wait.
std::unique_ptr<ISystemMixer> OpenSystemMixer();
