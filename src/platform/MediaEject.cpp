/*
 * Finds the letter's drive in the given table and starts eject on its mount's source, without
 * waiting for the outcome.
 */
#include "platform/MediaEject.h"

#include "platform/DesktopLauncher.h"

bool EjectMedia(QChar letter, const TDriveTable& table)
{
    const auto drive = table.Drive(letter);
    if (!drive || (drive->Type != dtCDRom && drive->Type != dtRemovable))
        return false;
    const QString device = drive->Mount.Source;
    // A source that is no device path, or is empty, starts nothing.
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    return DesktopLauncher().StartDetached(QStringLiteral("eject"), {device});
}
