/*
 * Lists the sound outputs and builds one by its place in that list; both calls query the devices
 * afresh, so an index is meaningful only while the list is unchanged.
 */
#include "KXAudioDevices.h"

#include "KXNullAudioOutput.h"
#include "KXSinkAudioOutput.h"

#include <QMediaDevices>

QStringList AudioOutputDeviceNames()
{
    QStringList names;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        names << device.description();
    return names;
}

std::unique_ptr<KXAudioOutput> MakeAudioOutput(int32_t deviceIndex)
{
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    // An index that no longer fits falls through to the default.
    if (deviceIndex >= 0 && deviceIndex < devices.size())
        return std::make_unique<KXSinkAudioOutput>(devices[deviceIndex]);
    const QAudioDevice fallback = QMediaDevices::defaultAudioOutput();
    if (!fallback.isNull())
        return std::make_unique<KXSinkAudioOutput>(fallback);
    return std::make_unique<KXNullAudioOutput>();
}
