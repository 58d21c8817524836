#pragma once
// Opening the tray of an optical drive (and unmounting its disc), in place of the MCI
// door-open command: runs the eject program on the drive's device, without a shell and
// without waiting. Main thread (it goes through the desktop launcher, which tests replace).

#include "platform/DriveTable.h"

// False when the letter is no optical or removable drive or the program could not start.
bool EjectMedia(QChar letter, const TDriveTable& table = TDriveTable::Current());
