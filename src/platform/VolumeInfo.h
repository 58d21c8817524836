#pragma once
// What Windows reports of the volume in a drive: label, 32-bit serial, file system, limits
// and sizes. The serial follows the file system's UUID: a FAT volume's "XXXX-XXXX" is the very
// number Windows shows, NTFS gives the low 32 bits of its 64-bit serial, anything else a
// stable hash of its UUID (or of its mount source when it has none). The label comes from
// the by-label link of the device, else from the folder udisks named after it
// (/media/<user>/<label>, /run/media/<user>/<label>).
//
// Any thread.

#include "platform/DriveTable.h"

#include <cstdint>
#include <optional>

// File-system flags, numbered as Windows numbers them.
enum : uint32_t {
    fsCaseSensitiveSearch = 0x1,
    fsCasePreservedNames = 0x2,
    fsUnicodeOnDisk = 0x4,
    fsPersistentAcls = 0x8,
    fsReadOnlyVolume = 0x80000,
};

struct TVolumeData {
    QString Label;
    uint32_t SerialNumber = 0;
    uint32_t MaxComponentLength = 255;
    uint32_t FileSystemFlags = 0;
    QString FileSystem; // upper case: "FAT32", "NTFS", "CDFS", "UDF", "EXT4"
    int64_t TotalSize = 0;
    int64_t FreeSize = 0;
};

// The volume in the drive of a letter (either case); nullopt when the drive is not there or
// its root cannot be read (no medium).
std::optional<TVolumeData> QueryVolume(QChar letter, const TDriveTable& table = TDriveTable::Current());

uint32_t VolumeSerialFromUuid(const QString& uuid);
