/*
 * Turns a drive letter into the figures Windows would report for its volume. QueryVolume looks the
 * letter up in the drive table, asks statvfs for limits and sizes, and takes UUID and label from
 * the disk links of the mount's device. The helpers derive file-system name, flags and label from
 * the mount entry alone or with those links. Nothing is kept between calls.
 */
#include "platform/VolumeInfo.h"

#include "platform/DiskLinks.h"

#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace {

uint32_t StableHash(const QString& text)
{
    // FNV-1a over the UTF-8 bytes: the same on every run and machine.
    uint32_t hash = 2166136261u;
    // The cast to uint8_t matters where char is signed: a byte such as 0xD0 would otherwise be
    // sign-extended and flip the upper 24 bits of the hash.
    for (const char byte : text.toUtf8()) {
        hash ^= uint8_t(byte);
        hash *= 16777619u;
    }
    return hash;
}

// False for empty text and for a value that does not fit 64 bits.
bool IsHex(const QString& text)
{
    bool ok = false;
    text.toULongLong(&ok, 16);
    return ok;
}

// A type outside the table passes through in upper case, so "ext4" gives "EXT4"; the table's own
// names are raised too, "exFAT" to "EXFAT".
QString FileSystemName(const QString& fsType)
{
    static const struct {
        const char* Host;
        const char* Windows;
    } names[] = {{"vfat", "FAT32"}, {"msdos", "FAT"}, {"exfat", "exFAT"}, {"ntfs", "NTFS"},
                 {"ntfs3", "NTFS"},  {"iso9660", "CDFS"}, {"udf", "UDF"}};
    for (const auto& name : names)
        if (fsType == QLatin1String(name.Host))
            return QLatin1String(name.Windows).toString().toUpper();
    return fsType.toUpper();
}

// A writable ext4 mount gives 0x2 + 0x4 + 0x1 + 0x8 = 0xF, a read-only ntfs one 0x2 + 0x4 +
// 0x80000 = 0x80006.
uint32_t FlagsOf(const TMountEntry& mount)
{
    static const QStringList foldingCase = {QStringLiteral("vfat"), QStringLiteral("msdos"), QStringLiteral("exfat"),
                                            QStringLiteral("ntfs"), QStringLiteral("ntfs3"), QStringLiteral("iso9660"),
                                            QStringLiteral("udf"), QStringLiteral("cifs"), QStringLiteral("smb3")};
    uint32_t flags = fsCasePreservedNames | fsUnicodeOnDisk;
    if (!foldingCase.contains(mount.FsType))
        flags |= fsCaseSensitiveSearch | fsPersistentAcls;
    // Splitting at the commas makes "ro" match as a whole option only, not inside
    // "errors=remount-ro".
    if (mount.Options.split(QLatin1Char(',')).contains(QStringLiteral("ro")))
        flags |= fsReadOnlyVolume;
    return flags;
}

// Drives C and Z get no label even when their device has one; for the others the device's label
// wins over the mount folder's name.
QString LabelOf(const TDriveTable& table, const TDriveInfo& drive, const QString& device)
{
    if (drive.Letter == QLatin1Char('C') || drive.Letter == QLatin1Char('Z'))
        return QString();
    const QString label = DiskLabelOf(table.Environment().DevRoot, device);
    if (!label.isEmpty())
        return label;
    const QString mountPoint = drive.Mount.MountPoint;
    if (mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/")))
        return QFileInfo(mountPoint).fileName();
    return QString();
}

} // namespace

uint32_t VolumeSerialFromUuid(const QString& uuid)
{
    // FAT: "1234-ABCD" is the serial itself, high word first.
    if (uuid.size() == 9 && uuid.at(4) == QLatin1Char('-') && IsHex(uuid.left(4)) && IsHex(uuid.mid(5)))
        return uint32_t(uuid.left(4).toUInt(nullptr, 16)) << 16 | uuid.mid(5).toUInt(nullptr, 16);
    // NTFS: sixteen hex digits of a 64-bit serial; Windows shows its low half.
    if (uuid.size() == 16 && IsHex(uuid))
        return uint32_t(uuid.toULongLong(nullptr, 16) & 0xFFFFFFFFu);
    // Upper case first, so the letter case of a UUID does not change the serial.
    return StableHash(uuid.toUpper());
}

std::optional<TVolumeData> QueryVolume(QChar letter, const TDriveTable& table)
{
    const auto drive = table.Drive(letter);
    if (!drive || !drive->HasMedium())
        return std::nullopt;
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(drive->HostRoot).constData(), &info) != 0)
        return std::nullopt;
    TVolumeData volume;
    const QString device = DeviceNameOf(drive->Mount.Source);
    const QString uuid = DiskUuidOf(table.Environment().DevRoot, device);
    // Without a UUID the mount source and mount point together are the text behind the serial.
    volume.SerialNumber = VolumeSerialFromUuid(uuid.isEmpty() ? drive->Mount.Source + drive->Mount.MountPoint : uuid);
    volume.Label = LabelOf(table, *drive, device);
    volume.FileSystem = FileSystemName(drive->Mount.FsType);
    volume.FileSystemFlags = FlagsOf(drive->Mount);
    volume.MaxComponentLength = info.f_namemax ? uint32_t(info.f_namemax) : 255;
    // f_blocks counts units of f_frsize, not f_bsize. Both factors are widened before the product:
    // 1000000 blocks of 4096 bytes already exceed 32 signed bits.
    volume.TotalSize = int64_t(info.f_blocks) * int64_t(info.f_frsize);
    // f_bavail leaves out the blocks reserved for the superuser, so this is the space an ordinary
    // user can fill.
    volume.FreeSize = int64_t(info.f_bavail) * int64_t(info.f_frsize);
    return volume;
}
