/*
 * Puts new contents in place of a file through a temporary neighbour. ReplaceFileContents drives
 * the steps: OpenTemporary chooses and opens the name, WriteAndSync brings the bytes to the disk,
 * and only then does the rename touch the target. Both names lie in one folder, so the rename
 * stays a plain change of directory entry.
 */
#include "views/document/KXFileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An existing file that a save of ours left: empty, or beginning like what we write.
bool IsOurLeftover(const QString& path, const QByteArray& signature)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The signature is tested against the head, not the reverse, so a file cut off after 4 bytes
    // of a 10-byte signature still counts as ours.
    const QByteArray head = file.read(signature.size());
    return signature.startsWith(head) || head.isEmpty();
}

bool SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool WriteAndSync(QFile& file, const QByteArray& bytes, QString& error)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    // flush() only hands the bytes to the system; they must be on the disk before the rename makes
    // them the target.
    if (::fsync(file.handle()) != 0) {
        error = SystemError();
        return false;
    }
    return true;
}

// Opens the temporary file to write: the ".tmp" name when it is free or ours, else a unique one.
bool OpenTemporary(const QString& target, const QByteArray& signature, QFile& file, QString& error)
{
    const QString tmp = TemporaryNameOf(target);
    if (!QFileInfo::exists(tmp) || IsOurLeftover(tmp, signature)) {
        file.setFileName(tmp);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
    }
    QTemporaryFile unique(QFileInfo(target).absolutePath() + QLatin1Char('/') + QFileInfo(target).completeBaseName()
                          + QStringLiteral(".XXXXXX.tmp"));
    // The object dies on return, but its file must stay: the caller's QFile reopens it by name.
    unique.setAutoRemove(false);
    if (!unique.open()) {
        error = unique.errorString();
        return false;
    }
    const QString name = unique.fileName();
    unique.close();
    file.setFileName(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        QFile::remove(name);
        return false;
    }
    return true;
}

} // namespace

QString TemporaryNameOf(const QString& hostFileName)
{
    const QFileInfo info(hostFileName);
    const QString suffix = info.suffix();
    // "/a/list.kxt" becomes "/a/list.tmp", but "/a/.kxt" becomes "/a/.kxt.tmp": a leading dot
    // starts the name, not an extension.
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return hostFileName + QStringLiteral(".tmp");
    return hostFileName.left(hostFileName.size() - suffix.size()) + QStringLiteral("tmp");
}

TKXReplaceResult ReplaceFileContents(const QString& hostFileName, const QByteArray& bytes,
                                     const QByteArray& signature, QString& error)
{
    QFile file;
    if (!OpenTemporary(hostFileName, signature, file, error))
        return TKXReplaceResult::rrWriteFailed;
    const QString tmp = file.fileName();
    const bool written = WriteAndSync(file, bytes, error);
    file.close();
    if (!written) {
        QFile::remove(tmp);
        return TKXReplaceResult::rrWriteFailed;
    }
    const QFileInfo old(hostFileName);
    // The rename brings in a new file with its own mode, so the old permissions are carried over
    // first.
    if (old.exists())
        QFile::setPermissions(tmp, old.permissions() | QFileDevice::WriteOwner);
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(hostFileName).constData()) != 0) {
        // Read errno before the remove below can overwrite it.
        error = SystemError();
        QFile::remove(tmp);
        return TKXReplaceResult::rrRenameFailed;
    }
    SyncFolder(old.absolutePath());
    return TKXReplaceResult::rrDone;
}
