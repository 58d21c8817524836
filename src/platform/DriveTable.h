#pragma once
// The drive letters of the program, mapped to host folders. Paths inside the program keep the
// Windows form ("C:\Music\a.mp3", "\\server\share\a.mp3"); only the file layer turns them into
// host paths and back, through this table.
//
//   Z:   the host's root "/"
//   C:   a folder in the user's data folder ("korvex/drive_c"), made when missing
//   D:.. each mounted removable volume and each optical drive (with or without a disc), lowest
//        free letter first; a volume (a drive, for optical ones) keeps its letter, remembered
//        in the registry under HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices, so a stick that comes
//        back gets its letter back
//   \\server\share   a mounted network share (cifs, smb, nfs), by its source
//
// Drive types come from sysfs (removable flag, USB bus, sr* optical devices) and the mount's
// file-system type. The mount table, sysfs and /dev roots are injectable, so tests build fake
// sticks, discs and shares from plain folders.
//
// Thread rules: any thread may read; Rescan (main thread, normally through TMountWatcher)
// swaps in a new table whole, so a reader sees the table before or after, never half.
// Generation() tells a reader that keeps what it looked up (per file, on many threads) when
// it must look again.

#include "platform/MountTable.h"
#include "platform/RegistryHive.h"

#include <QList>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

// The drive type numbers of Windows.
enum TDriveType : int32_t {
    dtUnknown = 0,
    dtNoRootDir = 1,
    dtRemovable = 2,
    dtFixed = 3,
    dtRemote = 4,
    dtCDRom = 5,
    dtRamDisk = 6,
};

struct TDriveEnvironment {
    QString MountsFile = QStringLiteral("/proc/self/mounts");
    QString SysRoot = QStringLiteral("/sys");
    QString DevRoot = QStringLiteral("/dev"); // by-uuid and by-label links under DevRoot/disk
    QString CDriveFolder;                      // empty: the default in the user's data folder

    static QString DefaultCDriveFolder();
};

struct TDriveInfo {
    QChar Letter;
    QString HostRoot; // the folder the letter's root stands for, without a trailing slash ("/" for Z:)
    TDriveType Type = dtUnknown;
    TMountEntry Mount; // the mount that holds HostRoot
    QString VolumeId;  // "uuid:...", "label:...", "source:..." or "drive:sr0"; what the letter is remembered by

    // False for an optical drive without a disc: the letter exists, its root does not.
    bool HasMedium() const { return !HostRoot.isEmpty(); }
};

struct TNetworkShare {
    QString Unc; // "\\server\share"
    TMountEntry Mount;
};

class TDriveTable {
public:
    TDriveTable(const TDriveEnvironment& environment, TRegistryHive& store);

    // The table the program uses: the system's, unless a test installed another.
    static TDriveTable& Current();
    static void SetCurrent(TDriveTable* table); // nullptr: back to the system's

    struct TChanges {
        QString Arrived; // letters whose medium appeared (or changed), in letter order
        QString Removed;
    };
    // Reads the mount table again; returns the letters that came and went.
    TChanges Rescan();

    // A number that changes with every Rescan and that no other table of this program ever
    // had: what a reader looked up while the number stayed is still what the table holds.
    // Read it before the look-up, so that a Rescan in between only makes the reader look again.
    uint64_t Generation() const { return FGeneration.load(std::memory_order_acquire); }

    QList<TDriveInfo> Drives() const; // letter order
    std::optional<TDriveInfo> Drive(QChar letter) const; // either case
    QList<TNetworkShare> NetworkShares() const;
    QList<TMountEntry> Mounts() const;
    const TDriveEnvironment& Environment() const { return FEnvironment; }

    uint32_t LogicalDrives() const; // bit 0 is A
    // Type of a root in Windows form ("E:\", "E:", "\\server\share\"); dtNoRootDir when
    // nothing is there.
    TDriveType DriveType(const QString& root) const;

    // "E:\Music\a.mp3" -> "/media/user/STICK/Music/a.mp3", resolving letter case as Windows
    // would (HostPathCase.h) and "." and ".." within the drive; "\\server\share\x" through the
    // mounted share. An unknown letter or share, or a drive without its disc, gives an empty
    // text. A host path (beginning with "/") is returned as it is; a relative path only gets
    // "/" separators; "\x" counts from the root of Z:.
    QString ToHostPath(const QString& windowsPath) const;
    // ToHostPath without resolving letter case: for a path whose names were read from the
    // folders themselves. Where it names nothing, ToHostPath may still find the path.
    QString ToHostPathAsGiven(const QString& windowsPath) const;
    // The other way; the longest matching root wins (a stick's folder over "Z:").
    QString ToWindowsPath(const QString& hostPath) const;

private:
    static uint64_t NextGeneration();
    // The drive of a letter (either case) in the snapshot; call under FLock.
    const TDriveInfo* FindDrive(QChar letter) const;

    struct TSnapshot {
        QList<TMountEntry> Mounts;
        QList<TDriveInfo> Drives;
        QList<TNetworkShare> Shares;
    };

    TSnapshot Build();
    TDriveType TypeOfMount(const TMountEntry& mount) const;
    QString VolumeIdOf(const TMountEntry& mount) const;
    void AddOpticalDrives(QList<TDriveInfo>& volumes) const;
    void AssignLetters(TSnapshot& snapshot, const QList<TDriveInfo>& removable);

    const TDriveEnvironment FEnvironment;
    TRegistryHive& FStore;
    mutable QReadWriteLock FLock;
    TSnapshot FSnapshot;
    std::atomic<uint64_t> FGeneration;
};

// Whether a mount's file system is a network one, and its share's UNC name.
QString UncOfMount(const TMountEntry& mount); // empty for a local mount
