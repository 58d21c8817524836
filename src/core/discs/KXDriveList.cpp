/*
 * Builds each list from a snapshot of the drive table and answers lookups from that copy, so no
 * lookup touches a drive. A list registers itself when made; from then on a volume event goes from
 * the notification to TDriveListsNotificaor::DrivesChanged, which calls DoDrivesChange on the
 * registered lists. Locks nest one way, the notifier's first and a list's second, so code that
 * holds a list's lock must not call the notifier.
 */
#include "discs/KXDriveList.h"

#include "discs/KXDriveManager.h"
#include "platform/VolumeInfo.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The removable and optical drives holding a volume, Z first.
std::vector<TDriveListItem> ReadDrives(const TDriveTable& table)
{
    std::vector<TDriveListItem> items;
    const QList<TDriveInfo> drives = table.Drives();
    // Walks the table backwards, so the result is the reverse of the order Drives() gives.
    for (auto drive = drives.rbegin(); drive != drives.rend(); ++drive) {
        if (drive->Letter < u'C' || (drive->Type != dtRemovable && drive->Type != dtCDRom))
            continue;
        if (const std::optional<TVolumeData> volume = QueryVolume(drive->Letter, table))
            items.push_back({QString(), drive->Letter.toUpper(), volume->SerialNumber});
    }
    return items;
}

} // namespace

// --- TDriveList ---

TDriveList::TDriveList()
{
    TDriveListsNotificaor& notifier = TDriveListsNotificaor::Instance();
    // The notification belongs to the main thread, so a list made on a worker registers and builds
    // but starts no watch.
    if (OnMainThread())
        notifier.EnsureWatching();
    // Registering comes before the first build: a change that falls between the two still rebuilds
    // this list, while the other order would lose it.
    notifier.Register(this);
    DoDrivesChange();
}

TDriveList::~TDriveList()
{
    // Waits while another thread is inside DrivesChanged, so a list is not freed in the middle of
    // its own rebuild.
    TDriveListsNotificaor::Instance().Unregister(this);
}

void TDriveList::DoDrivesChange()
{
    // The drives are read before the lock is taken, so readers wait for the swap and not for the
    // volume queries. The old entries end up in items, which was declared before the lock and is
    // therefore freed after the unlock.
    std::vector<TDriveListItem> items = ReadDrives(TDriveTable::Current());
    std::unique_lock lock(FLock);
    FItems.swap(items);
}

void TDriveList::Clear()
{
    std::unique_lock lock(FLock);
    FItems.clear();
}

QString TDriveList::DriveName(const QString& fileName) const
{
    if (fileName.isEmpty())
        return QString();
    std::shared_lock lock(FLock);
    const int index = IndexOfCharLocked(fileName.at(0));
    // A letter without an entry gives itself, "D" for "D:\a"; an entry not yet named gives its
    // empty name.
    return index < 0 ? fileName.left(1) : FItems[size_t(index)].DriveName;
}

int TDriveList::Count() const
{
    std::shared_lock lock(FLock);
    return int(FItems.size());
}

int TDriveList::IndexOf(QChar driveChar) const
{
    std::shared_lock lock(FLock);
    return IndexOfCharLocked(driveChar);
}

int TDriveList::IndexOf(const QString& driveName) const
{
    std::shared_lock lock(FLock);
    for (size_t i = 0; i < FItems.size(); ++i)
        if (QString::compare(FItems[i].DriveName, driveName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TDriveList::IndexOfSN(uint32_t sn) const
{
    std::shared_lock lock(FLock);
    return IndexOfSNLocked(sn);
}

TDriveListItem TDriveList::GetItem(int index) const
{
    std::shared_lock lock(FLock);
    // An index from an earlier IndexOf may be stale after a rebuild, so it is checked again here.
    return index >= 0 && size_t(index) < FItems.size() ? FItems[size_t(index)] : TDriveListItem{};
}

std::optional<TDriveListItem> TDriveList::ItemOfChar(QChar driveChar) const
{
    std::shared_lock lock(FLock);
    const int index = IndexOfCharLocked(driveChar);
    return index < 0 ? std::nullopt : std::optional(FItems[size_t(index)]);
}

std::optional<TDriveListItem> TDriveList::ItemOfSN(uint32_t sn) const
{
    std::shared_lock lock(FLock);
    const int index = IndexOfSNLocked(sn);
    return index < 0 ? std::nullopt : std::optional(FItems[size_t(index)]);
}

bool TDriveList::SetDriveNameOfSN(uint32_t sn, const QString& name)
{
    std::unique_lock lock(FLock);
    bool found = false;
    // No early exit: two drives may hold volumes with the same serial, and both get the name.
    for (TDriveListItem& item : FItems) {
        if (item.DriveSN == sn) {
            item.DriveName = name;
            found = true;
        }
    }
    return found;
}

// Takes no lock, since FLock is not recursive: the caller must hold it, shared or exclusive.
int TDriveList::IndexOfCharLocked(QChar driveChar) const
{
    // Only a to z fold: other characters are no drive letters.
    const QChar letter = driveChar >= u'a' && driveChar <= u'z' ? QChar(driveChar.unicode() - 32) : driveChar;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].DriveChar == letter)
            return int(i);
    return -1;
}

int TDriveList::IndexOfSNLocked(uint32_t sn) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].DriveSN == sn)
            return int(i);
    return -1;
}

// --- TDriveListsNotificaor ---

TDriveListsNotificaor& TDriveListsNotificaor::Instance()
{
    static TDriveListsNotificaor instance;
    return instance;
}

// Constructor and destructor are defined here because the unique_ptr member needs the full
// TDriveNotification, which the header only declares.
TDriveListsNotificaor::TDriveListsNotificaor() = default;
TDriveListsNotificaor::~TDriveListsNotificaor() = default;

void TDriveListsNotificaor::Register(TDriveList* list)
{
    std::lock_guard lock(FLock);
    FLists.push_back(list);
}

void TDriveListsNotificaor::Unregister(TDriveList* list)
{
    std::lock_guard lock(FLock);
    std::erase(FLists, list);
}

void TDriveListsNotificaor::DrivesChanged()
{
    std::lock_guard lock(FLock);
    // Goes through a copy, as a rebuild may change FLists, and looks each list up again before the
    // call because it may have been freed meanwhile. A list made during the pass is not in the
    // copy but has built itself.
    const std::vector<TDriveList*> lists = FLists;
    for (TDriveList* list : lists)
        if (std::find(FLists.begin(), FLists.end(), list) != FLists.end())
            list->DoDrivesChange();
}

void TDriveListsNotificaor::Watch(TDriveTable& table)
{
    FDriveNotification = std::make_unique<TDriveNotification>(table);
    const auto rebuild = [this](TDriveNotification*, QChar) { DrivesChanged(); };
    // Both handlers are set before events are enabled, so no event finds them empty.
    FDriveNotification->OnArrival = rebuild;
    FDriveNotification->OnRemoval = rebuild;
    FDriveNotification->SetEventsEnabled(true);
}

void TDriveListsNotificaor::EnsureWatching()
{
    if (!FDriveNotification)
        Watch(TDriveTable::Current());
}
