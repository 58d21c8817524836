#pragma once
// The drive list: a catalogue's view of the removable and optical drives that hold a volume
// now, each with its letter, the volume's 32-bit serial and the disc name the catalogue knows
// for it (empty until the catalogue names it). Every catalogue owns one, and the process-wide
// TDriveListsNotificaor rebuilds every live list whenever a volume arrives or leaves; a
// rebuild forgets the names, which the catalogue recovers from its stored items.
//
// Order: drives from Z down to C (A and B never count).
//
// Thread rules: rebuilds run on the main thread; workers read lists while their runs last.
// Every call takes the list's own lock and lookups hand out copies, so a reader sees the
// entries before a rebuild or after it, never half of one. The notifier's registry is locked
// too: lists are made and freed on any thread.

#include "platform/DriveTable.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

class TDriveNotification;

struct TDriveListItem
{
    QString DriveName; // the catalogue's disc name
    QChar DriveChar;   // the drive letter, upper case
    uint32_t DriveSN = 0;
};

class TDriveList
{
public:
    TDriveList();  // registers and builds
    ~TDriveList(); // unregisters
    TDriveList(const TDriveList&) = delete;
    TDriveList& operator=(const TDriveList&) = delete;

    // Rebuilds the list from the current drive table.
    void DoDrivesChange();
    void Clear();

    // The name of the entry whose letter is fileName's first character, else that character
    // itself (empty for an empty fileName).
    QString DriveName(const QString& fileName) const;

    int Count() const;
    // The first entry with that letter (either case) / whose name equals it without regard to
    // case / with that serial; -1 when absent.
    int IndexOf(QChar driveChar) const;
    int IndexOf(const QString& driveName) const;
    int IndexOfSN(uint32_t sn) const;
    TDriveListItem GetItem(int index) const; // an empty entry for a bad index

    // The same lookups in one step, for readers that a rebuild may overtake between two calls.
    std::optional<TDriveListItem> ItemOfChar(QChar driveChar) const;
    std::optional<TDriveListItem> ItemOfSN(uint32_t sn) const;

    // Names every entry that holds the disc sn; false when no drive holds it.
    bool SetDriveNameOfSN(uint32_t sn, const QString& name);

private:
    int IndexOfCharLocked(QChar driveChar) const;
    int IndexOfSNLocked(uint32_t sn) const;

    mutable std::shared_mutex FLock;
    std::vector<TDriveListItem> FItems;
};

// The registry of every live drive list, and the drive events that rebuild them.
class TDriveListsNotificaor
{
public:
    static TDriveListsNotificaor& Instance();

    void Register(TDriveList* list);
    void Unregister(TDriveList* list);
    // Rebuilds every registered list, in registration order.
    void DrivesChanged();

    // Follows the volumes of table from now on (main thread). The program calls it at start
    // with the system's table; the first drive list made on the main thread starts it too.
    void Watch(TDriveTable& table);
    void EnsureWatching();
    TDriveNotification* DriveNotification() const { return FDriveNotification.get(); }

private:
    TDriveListsNotificaor();
    ~TDriveListsNotificaor();

    std::recursive_mutex FLock; // a rebuild may make or free a list
    std::vector<TDriveList*> FLists;
    std::unique_ptr<TDriveNotification> FDriveNotification;
};
