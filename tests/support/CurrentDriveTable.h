#pragma once
// A drive table of a fake machine that stands in for the system's one while it lives: drive
// letters resolve through it and the drive-change notifier watches it. On destruction the
// system's table is current and watched again.
// Header-only, shared by the core and file-work tests.

#include "discs/KXDriveList.h"
#include "platform/DriveTable.h"

#include <memory>

class TCurrentDriveTable
{
public:
    TCurrentDriveTable() = default;
    TCurrentDriveTable(const TCurrentDriveTable&) = delete;
    TCurrentDriveTable& operator=(const TCurrentDriveTable&) = delete;
    ~TCurrentDriveTable()
    {
        if (!FTable)
            return;
        TDriveTable::SetCurrent(nullptr);
        TDriveListsNotificaor::Instance().Watch(TDriveTable::Current());
        TDriveListsNotificaor::Instance().DrivesChanged();
    }

    // The store must outlive this object.
    void Install(const TDriveEnvironment& environment, TRegistryHive& store)
    {
        FTable = std::make_unique<TDriveTable>(environment, store);
        TDriveTable::SetCurrent(FTable.get());
        TDriveListsNotificaor::Instance().Watch(*FTable);
        TDriveListsNotificaor::Instance().DrivesChanged();
    }

    TDriveTable* operator->() const { return FTable.get(); }
    TDriveTable& operator*() const { return *FTable; }

private:
    std::unique_ptr<TDriveTable> FTable;
};
