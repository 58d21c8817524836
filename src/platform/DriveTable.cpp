/*
 * Maps Windows drive letters and UNC names to host folders and back, from a snapshot of the mount
 * table. Build makes the snapshot: C: and Z: are fixed, removable and optical volumes get letters
 * between them, and SMB and NFS mounts become shares. Letters are remembered by volume id in the
 * registry hive, so a volume tends to get its old letter again. Rescan swaps in a fresh snapshot
 * under FLock and gives it a new generation number; the lookups and path conversions read the
 * snapshot under the same lock.
 */
#include "platform/DriveTable.h"

#include "platform/DiskLinks.h"
#include "platform/HostPathCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace {

const QString MountedDevicesKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\MountedDevices");
// The range leaves out C and Z, which Build hands out itself; 22 letters remain for volumes.
constexpr char16_t FirstVolumeLetter = u'D';
constexpr char16_t LastVolumeLetter = u'Y';

QString StoredLetterName(QChar letter)
{
    return QStringLiteral("\\DosDevices\\%1:").arg(letter);
}

// Borrowed: SetCurrent neither frees the former table nor takes ownership of the new one.
std::atomic<TDriveTable*> InjectedTable{nullptr};

QString ReadSmallFile(const QString& fileName)
{
    QFile file(fileName);
    // A file that is missing or unreadable gives an empty string, so a comparison with "1" simply
    // fails.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.read(64)).trimmed() : QString();
}

// The whole-disk name in sysfs of a device or partition name ("sdb1" -> "sdb",
// "mmcblk0p1" -> "mmcblk0"); empty when sysfs knows neither.
QString SysDiskOf(const QString& sysRoot, const QString& device)
{
    // The first alternative removes "p1" only after a digit, as in "mmcblk0p1"; the second removes
    // the plain number of "sdb1".
    static const QRegularExpression partitionSuffix(QStringLiteral("(?<=\\d)p\\d+$|\\d+$"));
    QString candidate = device;
    // The name is tried as given before the suffix is cut, otherwise a whole disk that ends in a
    // digit, such as "mmcblk0", would lose part of its name.
    for (int step = 0; step < 2 && !candidate.isEmpty(); ++step) {
        if (QFileInfo::exists(sysRoot + QStringLiteral("/block/") + candidate))
            return candidate;
        candidate.remove(partitionSuffix);
    }
    return QString();
}

// Letters whose medium is there in `to` but was not, or was another one, in `from`.
QString MediaChanged(const QList<TDriveInfo>& from, const QList<TDriveInfo>& to)
{
    QString letters;
    for (const TDriveInfo& drive : to) {
        if (!drive.HasMedium())
            continue;
        const bool kept = std::any_of(from.begin(), from.end(), [&](const TDriveInfo& old) {
            return old.Letter == drive.Letter && old.VolumeId == drive.VolumeId && old.HostRoot == drive.HostRoot;
        });
        if (!kept)
            letters += drive.Letter;
    }
    return letters;
}

// The root followed by the rest of a Windows path. "." and ".." are resolved as Windows
// resolves them, never above the root: "C:\..\x" is "C:\x", so no path leaves its drive.
QString JoinHostPath(const QString& root, QStringView rest)
{
    // Every file's path passes here: one pass over the names, written straight after the
    // root into one text.
    const qsizetype base = root.size();
    const bool rootEndsWithSlash = root.endsWith(QLatin1Char('/'));
    QString joined;
    joined.reserve(base + 1 + rest.size());
    joined.append(root);
    qsizetype start = 0;
    while (start < rest.size()) {
        qsizetype end = start;
        while (end < rest.size() && rest.at(end) != QLatin1Char('\\') && rest.at(end) != QLatin1Char('/'))
            ++end;
        const QStringView part = rest.mid(start, end - start);
        // Steps over the separator. Doubled or trailing separators therefore give empty parts,
        // which are skipped; a trailing one has to be put back by the caller.
        start = end + 1;
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // With root "/mnt/usb" and rest "\a\..\..\x", the first ".." cuts "/mnt/usb/a" back to
            // the root, the second finds nothing to cut, and the result is "/mnt/usb/x". The max
            // with base matters for root "/", where the last slash belongs to the root itself.
            if (joined.size() > base)
                joined.truncate(std::max(joined.lastIndexOf(QLatin1Char('/')), base));
            continue;
        }
        // Root "/" already brings the slash for the first name; adding another would give "//x".
        if (joined.size() > base || !rootEndsWithSlash)
            joined += QLatin1Char('/');
        joined += part;
    }
    return joined;
}

} // namespace

// Gives the UNC name of a network mount, or an empty string for other mounts, which callers use as
// the test for a share. The NFS source "server:/export/music" becomes "\\server\export\music".
QString UncOfMount(const TMountEntry& mount)
{
    static const QStringList smb = {QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs")};
    static const QStringList nfs = {QStringLiteral("nfs"), QStringLiteral("nfs4")};
    QString source = mount.Source;
    if (smb.contains(mount.FsType) && source.startsWith(QLatin1String("//"))) {
        // "//server/share"
    } else if (nfs.contains(mount.FsType) && source.contains(QLatin1String(":/"))) {
        source = QStringLiteral("//") + source.replace(QLatin1String(":/"), QLatin1String("/"));
    } else {
        return QString();
    }
    // Share names must not end in a separator, because ShareOf and ToWindowsPath append one
    // themselves.
    while (source.endsWith(QLatin1Char('/')))
        source.chop(1);
    return source.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString TDriveEnvironment::DefaultCDriveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korvex/drive_c");
}

static TDriveEnvironment WithDefaults(TDriveEnvironment environment)
{
    if (environment.CDriveFolder.isEmpty())
        environment.CDriveFolder = TDriveEnvironment::DefaultCDriveFolder();
    return environment;
}

// Building the first snapshot may also write newly assigned letters to the store, so the store
// must be usable by now and must outlive the table. No lock is taken, as no other thread can have
// the table yet.
TDriveTable::TDriveTable(const TDriveEnvironment& environment, TRegistryHive& store)
    : FEnvironment(WithDefaults(environment)), FStore(store), FGeneration(NextGeneration())
{
    QDir().mkpath(FEnvironment.CDriveFolder);
    FSnapshot = Build();
}

uint64_t TDriveTable::NextGeneration()
{
    // Shared by all tables, so that a table made where another one was freed never repeats
    // the number a reader still keeps.
    static std::atomic<uint64_t> last{0};
    // Relaxed order is enough for unique numbers; the ordering towards readers comes from the
    // release store in Rescan. The first number given is 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TDriveTable& TDriveTable::Current()
{
    // An installed table comes first, so the system table, with its folder on disk and its entries
    // in the default hive, is not created as long as one is set.
    if (TDriveTable* injected = InjectedTable.load())
        return *injected;
    static TDriveTable system(TDriveEnvironment{}, TRegistryHive::Default());
    return system;
}

void TDriveTable::SetCurrent(TDriveTable* table)
{
    InjectedTable.store(table);
}

// Classifies a mount by file system first, then by device. Build gives letters only to removable
// and optical results, so the fallbacks to dtFixed and dtUnknown also decide that a mount gets no
// letter of its own.
TDriveType TDriveTable::TypeOfMount(const TMountEntry& mount) const
{
    static const QStringList remote = {QStringLiteral("fuse.sshfs"), QStringLiteral("afs"), QStringLiteral("9p")};
    if (!UncOfMount(mount).isEmpty() || remote.contains(mount.FsType))
        return dtRemote;
    if (mount.FsType == QLatin1String("iso9660") || mount.FsType == QLatin1String("udf"))
        return dtCDRom;
    if (mount.FsType == QLatin1String("tmpfs") || mount.FsType == QLatin1String("ramfs"))
        return dtRamDisk;
    const QString device = DeviceNameOf(mount.Source);
    if (device.isEmpty())
        return dtUnknown;
    // Catches a disc whose file system is neither iso9660 nor udf.
    if (device.startsWith(QLatin1String("sr")))
        return dtCDRom;
    const QString disk = SysDiskOf(FEnvironment.SysRoot, device);
    if (disk.isEmpty())
        return dtFixed;
    const QString sysDisk = FEnvironment.SysRoot + QStringLiteral("/block/") + disk;
    // USB hard disks often report 0 in "removable", so the resolved sysfs path is also searched
    // for a USB bus.
    if (ReadSmallFile(sysDisk + QStringLiteral("/removable")) == QLatin1String("1") ||
        QFileInfo(sysDisk).canonicalFilePath().contains(QLatin1String("/usb")))
        return dtRemovable;
    return dtFixed;
}

// The id under which a letter is remembered, from the most to the least lasting property. The
// prefix keeps a label from being taken for an equal UUID. These strings are stored in the hive,
// so changing their form makes the table forget its letters.
QString TDriveTable::VolumeIdOf(const TMountEntry& mount) const
{
    const QString device = DeviceNameOf(mount.Source);
    const QString uuid = DiskUuidOf(FEnvironment.DevRoot, device);
    if (!uuid.isEmpty())
        return QStringLiteral("uuid:") + uuid;
    const QString label = DiskLabelOf(FEnvironment.DevRoot, device);
    if (!label.isEmpty())
        return QStringLiteral("label:") + label;
    return QStringLiteral("source:") + mount.Source;
}

// Takes no lock on FSnapshot, since it fills a separate object; Rescan can thus do the slow file
// work while readers go on.
TDriveTable::TSnapshot TDriveTable::Build()
{
    TSnapshot snapshot;
    snapshot.Mounts = ReadMountTable(FEnvironment.MountsFile);
    const auto fixedDrive = [&](QChar letter, const QString& root) {
        TDriveInfo drive;
        drive.Letter = letter;
        drive.HostRoot = root;
        drive.Type = dtFixed;
        // The mount that holds the folder, which need not be mounted on the folder itself; with
        // none found, Mount keeps its default.
        if (const TMountEntry* mount = MountOfPath(snapshot.Mounts, root))
            drive.Mount = *mount;
        drive.VolumeId = QStringLiteral("folder:") + root;
        return drive;
    };
    snapshot.Drives.append(fixedDrive(QLatin1Char('C'), QDir::cleanPath(FEnvironment.CDriveFolder)));

    QList<TDriveInfo> volumes;
    for (qsizetype i = 0; i < snapshot.Mounts.size(); ++i) {
        const TMountEntry& mount = snapshot.Mounts.at(i);
        // A later mount on the same folder hides the earlier one.
        const bool hidden = std::any_of(snapshot.Mounts.begin() + i + 1, snapshot.Mounts.end(),
                                        [&](const TMountEntry& later) { return later.MountPoint == mount.MountPoint; });
        if (hidden)
            continue;
        const QString unc = UncOfMount(mount);
        if (!unc.isEmpty()) {
            // Shares are reached by their UNC name and take no drive letter.
            snapshot.Shares.append(TNetworkShare{unc, mount});
            continue;
        }
        const TDriveType type = TypeOfMount(mount);
        if (type != dtRemovable && type != dtCDRom)
            continue;
        TDriveInfo drive;
        drive.HostRoot = QDir::cleanPath(mount.MountPoint);
        drive.Type = type;
        drive.Mount = mount;
        drive.VolumeId = VolumeIdOf(mount);
        // A volume mounted in two places gets one letter, for the first of its visible mounts.
        const bool seen = std::any_of(volumes.begin(), volumes.end(), [&](const TDriveInfo& v) { return v.VolumeId == drive.VolumeId; });
        if (!seen)
            volumes.append(drive);
    }
    // Must run before AssignLetters, because it replaces the ids of optical volumes, and letters
    // are looked up by id.
    AddOpticalDrives(volumes);
    AssignLetters(snapshot, volumes);
    snapshot.Drives.append(fixedDrive(QLatin1Char('Z'), QStringLiteral("/")));
    std::sort(snapshot.Drives.begin(), snapshot.Drives.end(),
              [](const TDriveInfo& a, const TDriveInfo& b) { return a.Letter < b.Letter; });
    return snapshot;
}

// An optical drive keeps its letter whatever disc it holds, and has it while empty, as on
// Windows: a run that asks for the next disc in E: finds E: again.
void TDriveTable::AddOpticalDrives(QList<TDriveInfo>& volumes) const
{
    const QStringList devices =
        QDir(FEnvironment.SysRoot + QStringLiteral("/block")).entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& device : devices) {
        const QString id = QStringLiteral("drive:") + device;
        const auto mounted = std::find_if(volumes.begin(), volumes.end(),
                                          [&](const TDriveInfo& v) { return DeviceNameOf(v.Mount.Source) == device; });
        if (mounted != volumes.end()) {
            // The disc's own UUID or label gives way to an id such as "drive:sr0", which stays the
            // same for the next disc.
            mounted->VolumeId = id;
            continue;
        }
        // HostRoot stays empty because nothing is mounted; Mount.Source is filled in so that the
        // drive still names its device.
        TDriveInfo empty;
        empty.Type = dtCDRom;
        empty.Mount.Source = QStringLiteral("/dev/") + device;
        empty.VolumeId = id;
        volumes.append(empty);
    }
}

// Gives letters in two rounds: volumes with a remembered letter first, then the others, so that a
// newcomer cannot take a letter whose owner comes later in the list.
void TDriveTable::AssignLetters(TSnapshot& snapshot, const QList<TDriveInfo>& volumes)
{
    QMap<QChar, QString> remembered; // letter -> volume id
    for (char16_t letter = FirstVolumeLetter; letter <= LastVolumeLetter; ++letter)
        if (const auto value = FStore.Value(MountedDevicesKey, StoredLetterName(QChar(letter))))
            remembered.insert(QChar(letter), value->Text());

    QMap<QChar, QString> taken;
    QList<TDriveInfo> waiting;
    for (TDriveInfo drive : volumes) {
        // A reverse search by volume id; the result is a null QChar if no letter remembers it, and
        // the lowest letter if several do.
        const QChar letter = remembered.key(drive.VolumeId);
        if (!letter.isNull() && !taken.contains(letter)) {
            drive.Letter = letter;
            taken.insert(letter, drive.VolumeId);
            snapshot.Drives.append(drive);
        } else {
            waiting.append(drive);
        }
    }
    QList<TRegValue> newMemories;
    // Example: D is remembered for uuid:A, which is absent, and E for uuid:B, which is present. B
    // keeps E, and a new volume skips both and gets F, so A finds D free when it returns.
    for (TDriveInfo drive : waiting) {
        QChar chosen;
        // A letter nobody remembers first; when all are remembered, the lowest one not in use.
        for (int pass = 0; pass < 2 && chosen.isNull(); ++pass)
            for (char16_t letter = FirstVolumeLetter; letter <= LastVolumeLetter && chosen.isNull(); ++letter)
                if (!taken.contains(QChar(letter)) && (pass == 1 || !remembered.contains(QChar(letter))))
                    chosen = QChar(letter);
        // Volumes left over here do not enter the snapshot's drives.
        if (chosen.isNull())
            break; // more volumes than letters
        drive.Letter = chosen;
        taken.insert(chosen, drive.VolumeId);
        snapshot.Drives.append(drive);
        // In the second pass this overwrites another volume's memory, and that volume must then
        // find a new letter when it comes back.
        newMemories.append(TRegValue::String(StoredLetterName(chosen), drive.VolumeId));
    }
    // The store is modified only when a letter was newly given, so an ordinary rescan does not
    // write to it.
    if (!newMemories.isEmpty())
        FStore.Modify([&](TRegKey& root) {
            TRegKey& key = root.FindOrCreate(SplitRegPath(MountedDevicesKey));
            for (const TRegValue& value : newMemories)
                key.SetValue(value);
            return true;
        });
}

// Replaces the snapshot and returns the letters whose medium arrived, then those whose medium
// went.
TDriveTable::TChanges TDriveTable::Rescan()
{
    TSnapshot fresh = Build();
    QWriteLocker locker(&FLock);
    // The same comparison run both ways. If E: held one volume before and holds another now, E is
    // in both lists. It must come before the move below, which empties fresh.
    TChanges changes{MediaChanged(FSnapshot.Drives, fresh.Drives), MediaChanged(fresh.Drives, FSnapshot.Drives)};
    FSnapshot = std::move(fresh);
    // Stored while the write lock is still held: a reader that sees the new number and then takes
    // the read lock gets the new snapshot.
    FGeneration.store(NextGeneration(), std::memory_order_release);
    return changes;
}

QList<TDriveInfo> TDriveTable::Drives() const
{
    QReadLocker locker(&FLock);
    return FSnapshot.Drives;
}

// Takes no lock itself. The caller must hold FLock for as long as it uses the pointer, because
// Rescan replaces the list it points into.
const TDriveInfo* TDriveTable::FindDrive(QChar letter) const
{
    const QChar upper = letter.toUpper();
    for (const TDriveInfo& drive : FSnapshot.Drives)
        if (drive.Letter == upper)
            return &drive;
    return nullptr;
}

// Returns a copy, which stays valid after the lock is released and a rescan has run.
std::optional<TDriveInfo> TDriveTable::Drive(QChar letter) const
{
    QReadLocker locker(&FLock);
    if (const TDriveInfo* drive = FindDrive(letter))
        return *drive;
    return std::nullopt;
}

QList<TNetworkShare> TDriveTable::NetworkShares() const
{
    QReadLocker locker(&FLock);
    return FSnapshot.Shares;
}

QList<TMountEntry> TDriveTable::Mounts() const
{
    QReadLocker locker(&FLock);
    return FSnapshot.Mounts;
}

uint32_t TDriveTable::LogicalDrives() const
{
    uint32_t mask = 0;
    // Bit 0 is A, so C: and Z: alone give bits 2 and 25, that is 0x2000004. Drives without a
    // medium are counted too.
    for (const TDriveInfo& drive : Drives())
        mask |= 1u << (drive.Letter.unicode() - u'A');
    return mask;
}

namespace {

// Whether a path begins with two separators of either kind: a UNC name once "/" reads as "\\".
bool StartsAsUnc(const QString& path)
{
    const auto separator = [&](qsizetype i) { return path.at(i) == QLatin1Char('\\') || path.at(i) == QLatin1Char('/'); };
    return path.size() >= 2 && separator(0) && separator(1);
}

// The share holding a UNC path and the rest of the path below it.
std::optional<std::pair<TNetworkShare, QString>> ShareOf(const QList<TNetworkShare>& shares, const QString& unc)
{
    std::optional<std::pair<TNetworkShare, QString>> best;
    for (const TNetworkShare& share : shares) {
        // The added backslash keeps "\\srv\data2" from matching the share "\\srv\data".
        const bool inside = unc.compare(share.Unc, Qt::CaseInsensitive) == 0 ||
                            unc.startsWith(share.Unc + QLatin1Char('\\'), Qt::CaseInsensitive);
        // The longest name wins when one share lies inside another. The rest is empty or begins
        // with a backslash, which JoinHostPath skips.
        if (inside && (!best || share.Unc.size() > best->first.Unc.size()))
            best = std::make_pair(share, unc.mid(share.Unc.size()));
    }
    return best;
}

} // namespace

TDriveType TDriveTable::DriveType(const QString& root) const
{
    // Asked for every file of a run: a drive letter is looked at where it stands, without a
    // copy of the path or of the drive.
    if (StartsAsUnc(root)) {
        QString path = root;
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // NetworkShares takes the read lock itself, so this branch is finished before the lock
        // below is taken.
        return ShareOf(NetworkShares(), path) ? dtRemote : dtNoRootDir;
    }
    // Only the first two characters count, so "E:", "E:\" and a full file path all give the type
    // of E:.
    if (root.size() < 2 || root.at(1) != QLatin1Char(':'))
        return dtNoRootDir;
    QReadLocker locker(&FLock);
    const TDriveInfo* drive = FindDrive(root.at(0));
    return drive ? drive->Type : dtNoRootDir;
}

// Converts as ToHostPathAsGiven does and then passes the result to ResolveHostPathCase. A path
// that starts with "/" is already a host path and is returned unchanged, case included. An empty
// result for a path that was not empty means that its drive or share is unknown or the drive has
// no medium.
QString TDriveTable::ToHostPath(const QString& windowsPath) const
{
    if (windowsPath.isEmpty() || windowsPath.startsWith(QLatin1Char('/')))
        return windowsPath;
    const QString host = ToHostPathAsGiven(windowsPath);
    return host.isEmpty() ? host : ResolveHostPathCase(host);
}

QString TDriveTable::ToHostPathAsGiven(const QString& windowsPath) const
{
    if (windowsPath.isEmpty() || windowsPath.startsWith(QLatin1Char('/')))
        return windowsPath;
    QString host;
    if (StartsAsUnc(windowsPath)) {
        QString path = windowsPath;
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        const auto share = ShareOf(NetworkShares(), path);
        if (!share)
            return QString();
        host = JoinHostPath(share->first.Mount.MountPoint, share->second);
    } else if (windowsPath.size() >= 2 && windowsPath.at(1) == QLatin1Char(':')) {
        // The names take either separator, so the path is joined as it stands.
        QReadLocker locker(&FLock);
        const TDriveInfo* drive = FindDrive(windowsPath.at(0));
        if (!drive || !drive->HasMedium())
            return QString();
        // Drops the letter and colon. "E:a" has no current folder to refer to here and is read
        // like "E:\a".
        host = JoinHostPath(drive->HostRoot, QStringView(windowsPath).mid(2));
    } else if (windowsPath.startsWith(QLatin1Char('\\'))) {
        // A path from the root without a drive is placed under the host's "/", as if it were on
        // Z:.
        host = JoinHostPath(QStringLiteral("/"), windowsPath);
    } else {
        // A relative path gets only its separators changed; "." and ".." stay in it.
        host = windowsPath;
        host.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // JoinHostPath loses a closing separator, and callers may use it to mark a folder: with E: on
    // /mnt/usb, "E:\dir\" gives "/mnt/usb/dir/".
    if (windowsPath.endsWith(QLatin1Char('\\')) && !host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

QString TDriveTable::ToWindowsPath(const QString& hostPath) const
{
    if (hostPath.isEmpty())
        return hostPath;
    if (!hostPath.startsWith(QLatin1Char('/'))) {
        QString relative = hostPath;
        return relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    const QString clean = QDir::cleanPath(hostPath);
    QString bestRoot, bestPrefix;
    const auto consider = [&](const QString& root, const QString& prefix) {
        // Only a strictly longer root replaces the choice, so for equal roots the first one
        // considered stays: drives in letter order, then shares.
        if (IsHostPathInside(clean, root) && (bestPrefix.isEmpty() || root.size() > bestRoot.size())) {
            bestRoot = root;
            bestPrefix = prefix;
        }
    };
    for (const TDriveInfo& drive : Drives())
        if (drive.HasMedium())
            consider(drive.HostRoot, QString(drive.Letter) + QStringLiteral(":\\"));
    for (const TNetworkShare& share : NetworkShares())
        consider(QDir::cleanPath(share.Mount.MountPoint), share.Unc + QLatin1Char('\\'));
    if (bestPrefix.isEmpty())
        return QString();
    // Skips the root and the slash after it; "/" is that slash already, so only one character
    // goes. For the root folder itself the rest is empty and the prefix alone remains, as "E:\".
    QString rest = clean.mid(bestRoot == QLatin1String("/") ? 1 : bestRoot.size() + 1);
    QString result = bestPrefix + rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (rest.isEmpty() && bestPrefix.startsWith(QLatin1String("\\\\")))
        result.chop(1); // the share itself: "\\server\share"
    // cleanPath removed the closing slash, so it is restored as a backslash from the path as
    // given.
    if (hostPath.endsWith(QLatin1Char('/')) && !result.endsWith(QLatin1Char('\\')))
        result += QLatin1Char('\\');
    return result;
}
