#pragma once
// Where the player's samples go: an output pulls interleaved float stereo at its own rate
// through the render call it was started with, on a thread of its own, never the caller's.
// A render call that returns 0 frames means the end: the output stops pulling by itself.
//
// Thread rules: Start, Suspend, Resume and Stop come from the player's caller (the main
// thread) and never wait on the sound device; once Stop returns, no render call runs and none
// will start.

#include <cstdint>
#include <functional>

class KXAudioOutput
{
public:
    // Fills stereo with up to frames frames and returns how many it wrote.
    using TRender = std::function<int32_t(float* stereo, int32_t frames)>;

    virtual ~KXAudioOutput() = default;
    virtual int32_t SampleRate() const = 0;
    virtual void Start(TRender render) = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
};
