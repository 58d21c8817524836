#pragma once
// The links udev keeps for block devices: <dev>/disk/by-uuid/<file-system UUID> and
// <dev>/disk/by-label/<label, with \xHH escapes>, each pointing at the device node. Looked up
// by the device's name ("sdb1"), so fake trees of links in tests work like the real one.
// Pure functions over the file system, any thread.

#include <QString>

QString DeviceNameOf(const QString& mountSource); // "/dev/sdb1" -> "sdb1"; empty when no device
QString DiskUuidOf(const QString& devRoot, const QString& deviceName);
QString DiskLabelOf(const QString& devRoot, const QString& deviceName);
QString UnescapeUdevName(const QString& name); // "My\x20Stick" -> "My Stick"
