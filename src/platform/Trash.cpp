/*
 * Moves a file or folder into the freedesktop.org trash of the file system it lives on, so that a
 * plain rename is enough and no data is copied. MoveToTrash picks the home trash or one at the top
 * of the entry's own file system and prepares its folders. It then claims a free name by writing
 * the info file, and renames the entry into "files" under that name. A failed rename withdraws the
 * claim. The outcome is left in the thread's last error.
 */
#include "platform/Trash.h"

#include "platform/FileOps.h"
#include "platform/SystemErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Returns false so that a caller can set the code and leave in one statement.
bool Fail(uint32_t code)
{
    SetLastSystemError(code);
    return false;
}

// Uses lstat, so a link is judged by the file system that holds it and not by the one it points
// to.
dev_t DeviceOf(const QString& path)
{
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// The folder of its own file system that holds path: walk up while the device stays the same.
QString TopDirOf(const QString& path)
{
    // For "/mnt/usb/a/b.txt" on a stick mounted at "/mnt/usb", the walk starts at "/mnt/usb/a" and
    // stops at "/mnt/usb", because "/mnt" is on another device. At the root the parent equals the
    // folder itself, which ends the loop.
    const dev_t device = DeviceOf(path);
    QString top = QFileInfo(path).absolutePath();
    for (;;) {
        const QString parent = QFileInfo(top).absolutePath();
        if (parent == top || DeviceOf(parent) != device)
            return top;
        top = parent;
    }
}

// An existing entry is accepted only when it is a real folder owned by this user. The lstat call
// makes a link fail the test, even one that points to a suitable folder.
bool MakePrivateFolder(const QString& folder)
{
    if (::mkdir(Native(folder).constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(Native(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool PrepareTrash(const QString& trash)
{
    // The order matters: mkdir makes one level only, so the trash folder has to exist before its
    // two sub-folders.
    return MakePrivateFolder(trash) && MakePrivateFolder(trash + QStringLiteral("/files")) &&
           MakePrivateFolder(trash + QStringLiteral("/info"));
}

// The trash of a file system other than the home's, made when missing.
QString TopDirTrash(const QString& topDir)
{
    const QString uid = QString::number(::getuid());
    const QString shared = topDir + QStringLiteral("/.Trash");
    struct stat info {};
    // The shared folder counts only if it is a real directory with the sticky bit, which keeps
    // users from removing each other's entries. For user 1000 this gives ".Trash/1000"; if it
    // cannot be used, ".Trash-1000" is tried next.
    if (::lstat(Native(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) &&
        PrepareTrash(shared + QLatin1Char('/') + uid))
        return shared + QLatin1Char('/') + uid;
    const QString own = topDir + QStringLiteral("/.Trash-") + uid;
    return PrepareTrash(own) ? own : QString();
}

// Slashes stay readable, while spaces, line breaks and non-Latin letters are escaped, so the path
// always fits on its one line of the info file: "My file" becomes "My%20file".
QString EncodedPath(const QString& path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// Claims a free name in the trash by creating its info file exclusively.
QString ClaimInfoFile(const QString& trash, const QString& name, const QByteArray& info)
{
    const QFileInfo parts(name);
    for (int n = 1; n < 10000; ++n) {
        // The number goes before the last suffix: "a.txt" is followed by "a.2.txt" and "a.tar.gz"
        // by "a.tar.2.gz". "README" and ".bashrc" have no base name and suffix to split, so they
        // become "README.2" and ".bashrc.2".
        const QString candidate =
            n == 1 ? name
                   : (parts.suffix().isEmpty() || parts.completeBaseName().isEmpty()
                          ? QStringLiteral("%1.%2").arg(name).arg(n)
                          : QStringLiteral("%1.%2.%3").arg(parts.completeBaseName()).arg(n).arg(parts.suffix()));
        const QString infoFile = trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        // O_EXCL makes the check and the creation one step, so two processes cannot claim the same
        // name.
        const int fd = ::open(Native(infoFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || QFileInfo::exists(trash + QStringLiteral("/files/") + candidate))
                continue;
            return QString();
        }
        // A short write also counts as failure, because a cut-off info file would lose the
        // original path or the date.
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        ::close(fd);
        if (!written) {
            ::unlink(Native(infoFile).constData());
            return QString();
        }
        // The name must be free in "files" too, since rename would replace a file already there.
        if (QFileInfo::exists(trash + QStringLiteral("/files/") + candidate)) {
            ::unlink(Native(infoFile).constData()); // an entry without its info file: leave it be
            continue;
        }
        return candidate;
    }
    return QString();
}

} // namespace

QString HomeTrashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

bool MoveToTrash(const QString& path)
{
    const QString hostPath = HostPathOrError(path);
    if (hostPath.isEmpty())
        return false;
    const QFileInfo file(hostPath);
    // exists() follows links and is false for a dangling one, so links are checked separately and
    // can still be trashed.
    if (!file.exists() && !file.isSymLink())
        return Fail(errFileNotFound);
    // The entry itself, even when it is a link; its folder with links resolved.
    const QString absolute = QFileInfo(file.absolutePath()).canonicalFilePath() + QLatin1Char('/') + file.fileName();

    const QString home = HomeTrashFolder();
    // Only the parent is made here, because PrepareTrash creates the trash folder itself and needs
    // the parent in place.
    QDir().mkpath(QFileInfo(home).absolutePath());
    QString trash;
    QString recordedPath = absolute;
    if (DeviceOf(absolute) == DeviceOf(QFileInfo(home).absolutePath())) {
        if (!PrepareTrash(home))
            return Fail(errAccessDenied);
        trash = home;
    } else {
        const QString topDir = TopDirOf(absolute);
        trash = TopDirTrash(topDir);
        if (trash.isEmpty())
            return Fail(errAccessDenied);
        // A path relative to the top folder stays valid when the volume is mounted elsewhere:
        // "/mnt/usb/a/b.txt" is recorded as "a/b.txt". The home trash records the absolute path.
        recordedPath = QDir(topDir).relativeFilePath(absolute);
    }
    const QByteArray info = "[Trash Info]\nPath=" + EncodedPath(recordedPath).toUtf8() + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() + "\n";
    const QString name = ClaimInfoFile(trash, file.fileName(), info);
    if (name.isEmpty())
        return Fail(errAccessDenied);
    if (::rename(Native(absolute).constData(), Native(trash + QStringLiteral("/files/") + name).constData()) != 0) {
        // The code is taken before unlink, which may overwrite errno.
        const uint32_t code = SystemErrorFromErrno(errno);
        ::unlink(Native(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")).constData());
        return Fail(code);
    }
    SetLastSystemError(errSuccess);
    return true;
}
