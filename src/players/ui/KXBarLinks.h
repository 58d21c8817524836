#pragma once
// What the seek and volume bars ask of the player and of the system's master volume. The
// main window binds a bar to its document by giving it a source of the driver that the
// document's player controls (nil while no driver is chosen); the system volume is an object
// the volume bar owns.

#include <cstdint>
#include <functional>

// The driver as the bars see it: times in milliseconds, volume 0 .. MaxVolume.
class IKXBarDriver
{
public:
    virtual ~IKXBarDriver() = default;
    virtual int32_t NowPlayningTotalTime() = 0;
    virtual int32_t Position() = 0;
    virtual void SetPosition(int32_t ms) = 0;
    // True for a stopped player and for one whose state is unknown.
    virtual bool IsStopped() = 0;
    virtual int32_t MaxVolume() = 0;
    virtual int32_t Volume() = 0;
    virtual void SetVolume(int32_t volume) = 0;
};

// The system's master volume; Enablied is False where it cannot be reached.
class IKXSystemVolume
{
public:
    virtual ~IKXSystemVolume() = default;
    virtual bool Enablied() = 0;
    virtual int32_t MinVolume() = 0;
    virtual int32_t MaxVolume() = 0;
    virtual int32_t Volume() = 0;
    virtual void SetVolume(int32_t volume) = 0;
};

// The bound document's current driver; nil while the document's player has none.
using TKXBarDriverSource = std::function<IKXBarDriver*()>;
