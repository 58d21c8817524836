#pragma once
// The drive manager: the machine's logical drives with their type and the volume they hold,
// and the events of volumes arriving and leaving. It reads the platform's drive table
// (DriveTable.h); the events come from one mount watcher per drive table, shared by every
// TDriveNotification whose events are enabled, so each of them hears every change.
//
// A drive whose root cannot be classified, or a volume that cannot be read, raises
// EDriveAbort with an English message; building the drive table catches it and leaves the
// drive (or its volume) out.
//
// Thread rules: TDriveNotification lives on the main thread and reports there; TVolumeInfo
// and TWinDriveInfo may be made and read on any thread.

#include "platform/DriveTable.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class EDriveAbort : public std::runtime_error
{
public:
    explicit EDriveAbort(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum TVolumeCompression : uint8_t { vcNone, vcVolumeBased, vcFileBased };
enum TWinDriveMedia : uint8_t { wdrmUnspecified, wdrmOptical, wdrmNetwork, wdrmRamDisk, wdrmUnknown };

class TWinDriveInfo;

// The volume in one drive, read when made and by Refresh.
class TVolumeInfo
{
public:
    // Raises "TVolumeInfo.Create: No drive unit" without a drive, "No media available" when
    // the drive holds no medium.
    explicit TVolumeInfo(const TWinDriveInfo* drive);
    // Raises "No media Available" when the volume cannot be read any more.
    void Refresh();

    const TWinDriveInfo* Drive() const { return FDrive; }
    const QString& VolumeLabel() const { return FVolumeLabel; }
    uint32_t SerialNumber() const { return FSerialNumber; }
    uint32_t FilenameLength() const { return FFilenameLength; }
    bool CasePreserved() const { return FCasePreserved; }
    bool CaseSensitive() const { return FCaseSensitive; }
    bool UnicodeSupport() const { return FUnicodeSupport; }
    bool ACLPreserved() const { return FACLPreserved; }
    TVolumeCompression Compression() const { return FCompression; }
    const QString& FileSystem() const { return FFileSystem; }
    int64_t TotalSize() const { return FTotalSize; }

private:
    const TWinDriveInfo* FDrive;
    QString FVolumeLabel;
    uint32_t FSerialNumber = 0;
    uint32_t FFilenameLength = 0;
    bool FCasePreserved = false;
    bool FCaseSensitive = false;
    bool FUnicodeSupport = false;
    bool FACLPreserved = false;
    TVolumeCompression FCompression = vcNone;
    QString FFileSystem;
    int64_t FTotalSize = 0;
};

// One logical drive.
class TWinDriveInfo
{
public:
    // Classifies the drive and reads its volume; raises "Invalid Drive (X:)" when the letter
    // has no root.
    TWinDriveInfo(QChar driveLetter, const TDriveTable& table);
    ~TWinDriveInfo();
    TWinDriveInfo(const TWinDriveInfo&) = delete;
    TWinDriveInfo& operator=(const TWinDriveInfo&) = delete;

    QChar DriveLetter() const { return FDriveLetter; }
    QString DriveRoot() const { return FDriveLetter + QStringLiteral(":\\"); }
    bool RemovableMedia() const { return FRemovableMedia; }
    TWinDriveMedia MediaType() const { return FMediaType; }
    const TVolumeInfo* Volume() const { return FVolume.get(); }
    bool MediaAvailable() const;
    const TDriveTable& Table() const { return FTable; }

    // Forgets the volume and reads it again; no medium (or a failing read) leaves none.
    void ReadVolume();

private:
    const TDriveTable& FTable;
    QChar FDriveLetter;
    bool FRemovableMedia = false;
    TWinDriveMedia FMediaType = wdrmUnknown;
    std::unique_ptr<TVolumeInfo> FVolume;
};

// The drive table of the machine and the volume events.
class TDriveNotification
{
public:
    using TDriveEvent = std::function<void(TDriveNotification* sender, QChar drive)>;

    explicit TDriveNotification(TDriveTable& table = TDriveTable::Current());
    ~TDriveNotification();
    TDriveNotification(const TDriveNotification&) = delete;
    TDriveNotification& operator=(const TDriveNotification&) = delete;

    TDriveEvent OnArrival;
    TDriveEvent OnRemoval;

    bool EventsEnabled() const { return FEventsEnabled; }
    void SetEventsEnabled(bool value);
    bool ExcludeFloppyDisks() const { return FExcludeFloppyDisks; }
    void SetExcludeFloppyDisks(bool value); // a change rebuilds the drive table

    int Count() const { return int(FDriveList.size()); }
    TWinDriveInfo* Drive(int index) const { return FDriveList[size_t(index)].get(); }
    TWinDriveInfo* GetDriveInfoChr(QChar letter) const; // either case; nil when none

    // Looks at the mount table at once instead of at the watcher's next turn.
    void Check();

private:
    friend class TVolumeEventHub;
    void BuildDriveTable();
    void VolumeEvent(QChar letter, bool arrived);

    TDriveTable& FTable;
    std::vector<std::unique_ptr<TWinDriveInfo>> FDriveList;
    bool FEventsEnabled = false;
    bool FExcludeFloppyDisks = true;
};
