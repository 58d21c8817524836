/*
 * Keeps a table of drives per TDriveNotification and updates it from volume events. The path of an
 * event is mount watcher, TVolumeEventHub::Dispatch, VolumeEvent of each subscribed notification,
 * then its OnArrival or OnRemoval handler. The hub's map is shared by the notifications and has no
 * lock, so subscribing, checking and dispatching belong on one thread. TWinDriveInfo and
 * TVolumeInfo read through QueryVolume and keep what they read until ReadVolume or Refresh is
 * called.
 */
#include "discs/KXDriveManager.h"

#include "platform/MountWatcher.h"
#include "platform/VolumeInfo.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <map>

// One mount watcher per drive table, shared by every notification that listens to it: a
// second watcher of the same table would find the table already rescanned and report nothing.
class TVolumeEventHub
{
public:
    static TVolumeEventHub& Instance()
    {
        // Never freed: notifications that end with the process still unsubscribe.
        static TVolumeEventHub* const hub = new TVolumeEventHub;
        return *hub;
    }

    // Does not look for duplicates: SetEventsEnabled calls it only on a change from off to on,
    // which keeps a listener in the list once.
    void Subscribe(TDriveNotification* listener)
    {
        TEntry& entry = FEntries[&listener->FTable];
        // True for a new entry, and also when the application object has already deleted the
        // watcher, since QPointer then reads as null.
        if (!entry.Watcher) {
            entry.Watcher = new TMountWatcher(listener->FTable, QCoreApplication::instance());
            TDriveTable* table = &listener->FTable;
            // The handlers keep the table's address, not a reference to the entry, because
            // Unsubscribe may erase the entry; Dispatch looks it up anew.
            entry.Watcher->OnArrival = [this, table](TMountWatcher*, QChar letter) { Dispatch(table, letter, true); };
            entry.Watcher->OnRemoval = [this, table](TMountWatcher*, QChar letter) { Dispatch(table, letter, false); };
        }
        entry.Listeners.push_back(listener);
    }

    void Unsubscribe(TDriveNotification* listener)
    {
        const auto found = FEntries.find(&listener->FTable);
        if (found == FEntries.end())
            return;
        std::erase(found->second.Listeners, listener);
        if (!found->second.Listeners.empty())
            return;
        // The last listener takes the watcher with it; if the application object freed it earlier
        // the pointer is null and delete does nothing.
        delete found->second.Watcher.data();
        FEntries.erase(found);
    }

    void Check(TDriveTable& table)
    {
        const auto found = FEntries.find(&table);
        if (found != FEntries.end() && found->second.Watcher)
            found->second.Watcher->Check();
    }

private:
    struct TEntry
    {
        QPointer<TMountWatcher> Watcher; // owned by the application object, which may go first
        std::vector<TDriveNotification*> Listeners;
    };

    void Dispatch(TDriveTable* table, QChar letter, bool arrived)
    {
        const auto found = FEntries.find(table);
        if (found == FEntries.end())
            return;
        // A handler may switch a listener off (or on) while the event goes round.
        const std::vector<TDriveNotification*> listeners = found->second.Listeners;
        // Each turn looks the entry up again, since the handler before may have erased it. With
        // listeners A and B, if A's handler switches B off, B is skipped; one switched on
        // meanwhile is not in the copy and misses this event.
        for (TDriveNotification* listener : listeners) {
            const auto again = FEntries.find(table);
            if (again == FEntries.end())
                return;
            if (std::find(again->second.Listeners.begin(), again->second.Listeners.end(), listener) !=
                again->second.Listeners.end())
                listener->VolumeEvent(letter, arrived);
        }
    }

    std::map<TDriveTable*, TEntry> FEntries;
};

// --- TVolumeInfo ---

TVolumeInfo::TVolumeInfo(const TWinDriveInfo* drive) : FDrive(drive)
{
    if (!drive)
        throw EDriveAbort(QStringLiteral("TVolumeInfo.Create: No drive unit"));
    // Refresh queries the volume once more, so a medium pulled out after this test still raises,
    // with Refresh's message.
    if (!drive->MediaAvailable())
        throw EDriveAbort(QStringLiteral("No media available"));
    Refresh();
}

void TVolumeInfo::Refresh()
{
    const std::optional<TVolumeData> data = QueryVolume(FDrive->DriveLetter(), FDrive->Table());
    // Throws before the first assignment, so a failed Refresh leaves the earlier values in place.
    if (!data)
        throw EDriveAbort(QStringLiteral("No media Available"));
    FVolumeLabel = data->Label;
    FSerialNumber = data->SerialNumber;
    FFilenameLength = data->MaxComponentLength;
    FFileSystem = data->FileSystem.toUpper();
    FTotalSize = data->TotalSize;
    FCasePreserved = data->FileSystemFlags & fsCasePreservedNames;
    FCaseSensitive = data->FileSystemFlags & fsCaseSensitiveSearch;
    FUnicodeSupport = data->FileSystemFlags & fsUnicodeOnDisk;
    FACLPreserved = data->FileSystemFlags & fsPersistentAcls;
    FCompression = vcNone; // no file system here reports compression
}

// --- TWinDriveInfo ---

TWinDriveInfo::TWinDriveInfo(QChar driveLetter, const TDriveTable& table)
    : FTable(table), FDriveLetter(driveLetter.toUpper())
{
    // DriveRoot() uses FDriveLetter, already set and upper case here: 'd' gives "D:\". The type is
    // settled once; later volume events reread the volume only.
    switch (table.DriveType(DriveRoot())) {
    case dtUnknown: FMediaType = wdrmUnknown; break;
    case dtRemovable: FRemovableMedia = true; FMediaType = wdrmUnspecified; break;
    case dtFixed: FMediaType = wdrmUnspecified; break;
    case dtRemote: FMediaType = wdrmNetwork; break;
    case dtCDRom: FRemovableMedia = true; FMediaType = wdrmOptical; break;
    case dtRamDisk: FMediaType = wdrmRamDisk; break;
    default: throw EDriveAbort(QStringLiteral("Invalid Drive (") + FDriveLetter + QStringLiteral(":)"));
    }
    ReadVolume();
}

TWinDriveInfo::~TWinDriveInfo() = default;

// Queries the drive at each call, so the answer can differ from what Volume() still holds.
bool TWinDriveInfo::MediaAvailable() const
{
    return QueryVolume(FDriveLetter, FTable).has_value();
}

void TWinDriveInfo::ReadVolume()
{
    // Frees the old volume first, so a pointer obtained from Volume() is dead after this call.
    FVolume.reset();
    try {
        if (MediaAvailable())
            FVolume = std::make_unique<TVolumeInfo>(this);
    } catch (const EDriveAbort&) {
        FVolume.reset();
    }
}

// --- TDriveNotification ---

TDriveNotification::TDriveNotification(TDriveTable& table) : FTable(table)
{
    BuildDriveTable();
}

TDriveNotification::~TDriveNotification()
{
    // Takes this object out of the hub, which would otherwise keep a pointer to freed memory.
    SetEventsEnabled(false);
}

void TDriveNotification::SetEventsEnabled(bool value)
{
    if (FEventsEnabled == value)
        return;
    FEventsEnabled = value;
    if (value)
        TVolumeEventHub::Instance().Subscribe(this);
    else
        TVolumeEventHub::Instance().Unsubscribe(this);
}

void TDriveNotification::SetExcludeFloppyDisks(bool value)
{
    if (FExcludeFloppyDisks == value)
        return;
    FExcludeFloppyDisks = value;
    // Replaces every TWinDriveInfo, so pointers from Drive() or GetDriveInfoChr() end here.
    BuildDriveTable();
}

TWinDriveInfo* TDriveNotification::GetDriveInfoChr(QChar letter) const
{
    const QChar upper = letter.toUpper();
    for (const auto& drive : FDriveList)
        if (drive->DriveLetter() == upper)
            return drive.get();
    return nullptr;
}

void TDriveNotification::Check()
{
    // Works through the shared watcher, so nothing happens unless some notification of this table
    // has its events enabled.
    TVolumeEventHub::Instance().Check(FTable);
}

void TDriveNotification::BuildDriveTable()
{
    FDriveList.clear();
    const uint32_t drives = FTable.LogicalDrives();
    // Bit 0 is A and bit 25 is Z. With floppies excluded the scan starts at C: a mask of 0x0D
    // (bits 0, 2 and 3) gives C and D.
    for (int bit = FExcludeFloppyDisks ? 2 : 0; bit < 26; ++bit) {
        if (!(drives & (1u << bit)))
            continue;
        try {
            FDriveList.push_back(std::make_unique<TWinDriveInfo>(QChar(u'A' + bit), FTable));
        } catch (const EDriveAbort&) {
        }
    }
}

void TDriveNotification::VolumeEvent(QChar letter, bool arrived)
{
    // A known drive stays in the table after a removal, with its volume reread. A removal for an
    // unknown letter changes nothing here.
    if (TWinDriveInfo* drive = GetDriveInfoChr(letter)) {
        drive->ReadVolume();
    } else if (arrived && (letter >= u'C' || !FExcludeFloppyDisks)) {
        // Letters of removable volumes exist here only while a volume is mounted, so a new
        // one joins the table in its letter's place.
        try {
            auto info = std::make_unique<TWinDriveInfo>(letter, FTable);
            // Finds the first drive with a greater letter, which keeps the table ascending: E goes
            // before F in C, D, F.
            const auto place = std::find_if(FDriveList.begin(), FDriveList.end(),
                                            [&](const auto& d) { return d->DriveLetter() > info->DriveLetter(); });
            FDriveList.insert(place, std::move(info));
        } catch (const EDriveAbort&) {
        }
    }
    // The table is updated before the handler runs, so the handler can read the new state. It is
    // also told of letters the table leaves out, such as an excluded floppy.
    const TDriveEvent& handler = arrived ? OnArrival : OnRemoval;
    if (handler)
        handler(this, letter.toUpper());
}
