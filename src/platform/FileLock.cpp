/*
 * Creates the lock file if needed and blocks until the exclusive lock is held; the open descriptor
 * then stands for the lock until destruction. The counter is the raw 64-bit number at offset 0 of
 * the same file.
 */
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFileLock::TFileLock(const QString& lockFileName)
{
    QDir().mkpath(QFileInfo(lockFileName).absolutePath());
    const QByteArray path = QFile::encodeName(lockFileName);
    FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FHandle < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    int rc;
    // A signal can end the wait early; only then is the lock asked for again.
    do
        rc = ::flock(FHandle, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(FHandle);
        // Back to -1, so that Locked() says no and the destructor does not close twice.
        FHandle = -1;
    }
}

TFileLock::~TFileLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // closing the last descriptor releases the lock
}

uint64_t TFileLock::Counter() const
{
    uint64_t counter = 0;
    // A new, empty file gives a short read and counts as 0, so the first bump writes 1.
    if (FHandle < 0 || ::pread(FHandle, &counter, sizeof counter, 0) != sizeof counter)
        return 0;
    return counter;
}

void TFileLock::BumpCounter()
{
    const uint64_t next = Counter() + 1;
    if (FHandle >= 0)
        [[maybe_unused]] auto written = ::pwrite(FHandle, &next, sizeof next, 0);
}
