#pragma once
// The machine's sound output devices, by index, and the output object for one of them.
// Index -1 is the system's default device; with no device at all (a server, CI) the output
// is the null output, so playing goes on silently.

#include "KXAudioOutput.h"

#include <QStringList>

#include <memory>

QStringList AudioOutputDeviceNames();
std::unique_ptr<KXAudioOutput> MakeAudioOutput(int32_t deviceIndex);
