/*
 * Holds a name by keeping an exclusive flock on a file for as long as the descriptor in FHandle is
 * open.
 */
#include "platform/NamedMutex.h"

#include "platform/UserRuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TNamedMutex::TNamedMutex(const QString& name)
{
    const QString folder = UserRuntimeFolder(FError);
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(folder + u'/' + name + QStringLiteral(".lock"));
    // O_CLOEXEC keeps the descriptor from programs started later, which would otherwise hold the
    // lock after this process ended. O_NOFOLLOW makes a symbolic link at the path an error.
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    int rc;
    do
        rc = ::flock(handle, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // A taken name leaves FError empty, which tells it from a failure.
        if (errno != EWOULDBLOCK)
            FError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(handle);
        return;
    }
    FHandle = handle;
}

TNamedMutex::~TNamedMutex()
{
    Release();
}

void TNamedMutex::Release()
{
    if (FHandle < 0)
        return;
    ::close(FHandle); // closing the last descriptor drops the lock
    FHandle = -1;
}
