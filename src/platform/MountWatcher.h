#pragma once
// Volume arrival and removal, in place of the device-change messages of Windows: watches the
// mount table of a drive table and, when it changes, rescans the table and reports each
// letter that came or went. The kernel's /proc mount tables signal changes, which are seen
// at once; any other file (a test's fake table) is polled. Check() looks at once.
//
// Thread rules: create, use and destroy on the main thread; events arrive there, sender first.

#include "platform/DriveTable.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

class TMountWatcher : public QObject {
    Q_OBJECT
public:
    explicit TMountWatcher(TDriveTable& table = TDriveTable::Current(), QObject* parent = nullptr);
    ~TMountWatcher() override;

    std::function<void(TMountWatcher* sender, QChar letter)> OnArrival;
    std::function<void(TMountWatcher* sender, QChar letter)> OnRemoval;

    void Check();
    void SetPollInterval(int milliseconds);

private:
    TDriveTable& FTable;
    QByteArray FLastText;
    int FProcHandle = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer* FTimer = nullptr;
};
