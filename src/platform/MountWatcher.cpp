/*
 * Compares the mount table's text with the last one seen and, on a difference, has the drive table
 * rescanned and reports the letters. The constructor takes the first text as the baseline and
 * chooses between the kernel's signal and a timer; both lead to Check().
 */
#include "platform/MountWatcher.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TMountWatcher::TMountWatcher(TDriveTable& table, QObject* parent) : QObject(parent), FTable(table)
{
    const QString mounts = FTable.Environment().MountsFile;
    FLastText = ReadAll(mounts);
    if (mounts.startsWith(QLatin1String("/proc/"))) {
        // The kernel marks the open table as exceptional whenever a mount comes or goes.
        FProcHandle = ::open(QFile::encodeName(mounts).constData(), O_RDONLY | O_CLOEXEC);
        // If the open fails, control falls through to the timer.
        if (FProcHandle >= 0) {
            FNotifier = std::make_unique<QSocketNotifier>(FProcHandle, QSocketNotifier::Exception);
            connect(FNotifier.get(), &QSocketNotifier::activated, this, &TMountWatcher::Check);
            return;
        }
    }
    FTimer = new QTimer(this);
    connect(FTimer, &QTimer::timeout, this, &TMountWatcher::Check);
    FTimer->start(1000);
}

TMountWatcher::~TMountWatcher()
{
    // The notifier goes before the descriptor it watches is closed.
    FNotifier.reset();
    if (FProcHandle >= 0)
        ::close(FProcHandle);
}

void TMountWatcher::SetPollInterval(int milliseconds)
{
    // Without a timer, when the kernel signals, the interval has no effect.
    if (FTimer)
        FTimer->start(milliseconds);
}

void TMountWatcher::Check()
{
    if (FProcHandle >= 0) {
        // Reading the table from the start re-arms the kernel's signal.
        char buffer[4096];
        ::lseek(FProcHandle, 0, SEEK_SET);
        while (::read(FProcHandle, buffer, sizeof buffer) > 0) {
        }
    }
    const QByteArray text = ReadAll(FTable.Environment().MountsFile);
    if (text == FLastText)
        return;
    // Stored before the events are raised, so a handler that calls Check() does not get the same
    // change again.
    FLastText = text;
    const TDriveTable::TChanges changes = FTable.Rescan();
    // Removals come first, so a letter in both lists is reported gone before it is reported back.
    for (QChar letter : changes.Removed)
        if (OnRemoval)
            OnRemoval(this, letter);
    for (QChar letter : changes.Arrived)
        if (OnArrival)
            OnArrival(this, letter);
}
