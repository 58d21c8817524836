/*
 * Translates both paths to host form, then copies or renames, and turns a failing errno into the
 * last system error. A move tries a rename first and falls back to the copy routine only across
 * file systems and only when the flags allow it. The copy routine and the rename take host paths,
 * so the public calls must resolve theirs first. Because errno carries the reason between these
 * steps, it has to be read or saved before another system call can overwrite it.
 */
#include "platform/FileOps.h"

#include "platform/DriveTable.h"
#include "platform/SystemErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t BlockSize = 1 << 20;

bool Fail(uint32_t code)
{
    SetLastSystemError(code);
    return false;
}

// Call it directly after the failing system call, while errno still belongs to that call.
bool FailErrno()
{
    return Fail(SystemErrorFromErrno(errno));
}

QByteArray Native(const QString& hostPath)
{
    return QFile::encodeName(hostPath);
}

class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Gives up ownership, so the destructor leaves the descriptor alone; used where the copy
    // closes it early or needs the result of close.
    int Release()
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

// One write may take fewer bytes than asked for, so the loop goes on with the rest: of 1000 bytes
// with 600 taken, it asks again for the last 400.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

enum class TFlush { flNone, flToDisk };

// Copies host file to host target; the work behind both calls.
bool CopyHostFile(const QString& source, const QString& target, TCopyMode mode, const TCopyProgress& progress,
                  TFlush flush)
{
    TFd in(::open(Native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return FailErrno();
    struct stat info {};
    if (::fstat(in.Get(), &info) != 0)
        return FailErrno();
    if (S_ISDIR(info.st_mode))
        return Fail(errAccessDenied);
    if (mode == TCopyMode::cmFailIfExists && QFileInfo::exists(target))
        return Fail(errFileExists);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return Fail(errPathNotFound);

    // The temporary file lies in the target's own folder because rename works only within one file
    // system. mkostemp replaces the six X in place, so afterwards temp holds the real name, such
    // as ".a.mp3.k3Xw9Q" for "a.mp3".
    QByteArray temp = Native(folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    TFd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.Get() < 0)
        return FailErrno();
    // The code is worked out by the caller before this runs, so close and unlink cannot disturb
    // the errno it came from.
    const auto abandon = [&](uint32_t code) {
        ::close(out.Release());
        ::unlink(temp.constData());
        return Fail(code);
    };

    const int64_t total = info.st_size;
    int64_t done = 0;
    if (progress && !progress(total, done))
        return abandon(errRequestAborted);
    const auto block = std::make_unique<char[]>(BlockSize);
    for (;;) {
        const ssize_t got = ::read(in.Get(), block.get(), BlockSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return abandon(SystemErrorFromErrno(errno));
        if (got == 0)
            break;
        if (!WriteAll(out.Get(), block.get(), size_t(got)))
            return abandon(SystemErrorFromErrno(errno));
        done += got;
        if (progress && !progress(total, done))
            return abandon(errRequestAborted);
    }
    ::fchmod(out.Get(), info.st_mode & 07777);
    // The temporary file starts with mode 0600, hence the fchmod above. The times are set after
    // the last write, because a later write would change the modification time again.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out.Get(), times);
    // Only a move asks for this: it deletes the source next, so the data must have reached the
    // disk first.
    if (flush == TFlush::flToDisk && ::fsync(out.Get()) != 0)
        return abandon(SystemErrorFromErrno(errno));
    // Some file systems report a failed write only at close, so its result is checked before the
    // older target is replaced.
    if (::close(out.Release()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return Fail(SystemErrorFromErrno(error));
    }
    if (::rename(temp.constData(), Native(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return Fail(SystemErrorFromErrno(error));
    }
    SetLastSystemError(errSuccess);
    return true;
}

// lstat compares the links themselves, so a link and the file it points to count as two files. A
// path that cannot be examined counts as different.
bool SameFile(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    return ::lstat(Native(a).constData(), &first) == 0 && ::lstat(Native(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool RenameHost(const QString& source, const QString& target, bool replace)
{
    // A change of letter case only is a rename of one file, even where the file system
    // ignores case.
    if (!replace && !SameFile(source, target)) {
        // The kernel checks for an existing target and renames in one step, so no other program
        // can create the target in between.
        if (::renameat2(AT_FDCWD, Native(source).constData(), AT_FDCWD, Native(target).constData(),
                        RENAME_NOREPLACE) == 0)
            return true;
        // These two codes mean that the file system or kernel does not know the flag; the check is
        // then made by hand. Other errors are final and stay in errno for the caller.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // exists() follows links and says no for a dangling one, which a plain rename would still
        // replace.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            errno = EEXIST;
            return false;
        }
    }
    return ::rename(Native(source).constData(), Native(target).constData()) == 0;
}

} // namespace

QString HostPathOrError(const QString& path)
{
    const TDriveTable& table = TDriveTable::Current();
    const QString host = table.ToHostPath(path);
    if (!host.isEmpty())
        return host;
    // The text is empty for several reasons, told apart here: a "\\" path has no mounted share, a
    // letter the table knows has no disc, and anything else is an unknown place.
    if (path.startsWith(QLatin1String("\\\\")))
        SetLastSystemError(errBadNetPath);
    else if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && table.Drive(path.at(0)))
        SetLastSystemError(errNotReady); // a drive without its disc
    else
        SetLastSystemError(errPathNotFound);
    return host;
}

bool CopyFileWithProgress(const QString& source, const QString& target, TCopyMode mode, const TCopyProgress& progress)
{
    const QString from = HostPathOrError(source);
    const QString to = HostPathOrError(target);
    if (from.isEmpty() || to.isEmpty())
        return false;
    return CopyHostFile(from, to, mode, progress, TFlush::flNone);
}

bool MoveFileWithProgress(const QString& source, const QString& target, uint32_t flags, const TCopyProgress& progress)
{
    const QString from = HostPathOrError(source);
    const QString to = HostPathOrError(target);
    if (from.isEmpty() || to.isEmpty())
        return false;
    const bool replace = flags & mfReplaceExisting;
    // A dangling link is still something to move, since the rename moves the link and not what it
    // points to.
    if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink())
        return Fail(errFileNotFound);
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir())
        return Fail(errPathNotFound);
    if (RenameHost(from, to, replace)) {
        SetLastSystemError(errSuccess);
        return true;
    }
    // errno is still the one RenameHost left, whether set by the kernel or by its own check.
    if (errno == EEXIST)
        return Fail(errAlreadyExists);
    // Copying can help only when the two paths are on different file systems (EXDEV). A folder is
    // not copied, so its move fails with that error.
    if (errno != EXDEV || !(flags & mfCopyAllowed) || QFileInfo(from).isDir())
        return FailErrno();
    // The source must go afterwards: find out now rather than after copying it.
    if (::access(Native(QFileInfo(from).absolutePath()).constData(), W_OK | X_OK) != 0)
        return FailErrno();
    if (!CopyHostFile(from, to, replace ? TCopyMode::cmOverwrite : TCopyMode::cmFailIfExists, progress,
                      TFlush::flToDisk))
        return false;
    if (::unlink(Native(from).constData()) != 0) {
        // Saved first, since removing the copy may change errno.
        const int error = errno;
        // Without a replaced target the copy can go again; a replaced target is gone, so the
        // copy stays and the file exists twice rather than not at all.
        if (!replace)
            ::unlink(Native(to).constData());
        return Fail(SystemErrorFromErrno(error));
    }
    SetLastSystemError(errSuccess);
    return true;
}

bool DeleteHostFile(const QString& path)
{
    const QString host = HostPathOrError(path);
    if (host.isEmpty())
        return false;
    // Checked first so that a folder gives errAccessDenied whatever code unlink would choose;
    // isDir() follows links, so a link to a folder is refused too.
    if (QFileInfo(host).isDir())
        return Fail(errAccessDenied);
    if (::unlink(Native(host).constData()) != 0)
        return FailErrno();
    SetLastSystemError(errSuccess);
    return true;
}
