#include "platform/UserRuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString BaseFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    return QDir::tempPath() + QStringLiteral("/korvex-%1").arg(::geteuid());
}

// Makes the folder (mode 0700) when missing; true when it is a real folder of ours that no
// one else may enter.
bool MakePrivateFolder(const QString& folder, QString& error)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        error = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        error = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = folder + QStringLiteral(": папка принадлежит другому пользователю или открыта для других");
        return false;
    }
    return true;
}

} // namespace

QString UserRuntimeFolder(QString& error)
{
    const QString base = BaseFolder();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // A folder of our own in the shared temporary folder: made private, or not used.
        if (!MakePrivateFolder(base, error))
            return {};
    } else if (!QDir().mkpath(base)) {
        error = base + QStringLiteral(": не удаётся создать папку");
        return {};
    }
    const QString folder = base + QStringLiteral("/korvex");
    if (!MakePrivateFolder(folder, error))
        return {};
    return folder;
}

QString UserRuntimeFolder()
{
    QString error;
    return UserRuntimeFolder(error);
}
