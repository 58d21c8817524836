#pragma once
// TDBDeadLinkRemoveThread: checks that the files of every catalogue item still exist. A file
// missing from a mounted volume sets the item's broken-link flag and lists it in DeadFiles; a
// present one clears the flag. Items of a disc or drive that is not mounted, disc paths and
// root-relative paths are not checked: they keep their flag, ratings and counts.
//
// Thread rules: as TDBBaseUpdateThread; the catalogue is read under its read lock, one item
// at a time, and only its atomic broken-link bits are changed.

#include "filework/KXUpdateRun.h"

#include <mutex>

class TDBDeadLinkRemoveThread : public TDBBaseUpdateThread
{
public:
    explicit TDBDeadLinkRemoveThread(QObject* owner = nullptr);
    ~TDBDeadLinkRemoveThread() override;

protected:
    void run() override;
    void UpdateStatus() override;

private:
    int CurPos = 0;
    int FItemCount = 0;
    std::mutex WorkSection; // held while one item is checked
};
