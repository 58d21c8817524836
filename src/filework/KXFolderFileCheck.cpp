#include "filework/KXFolderFileCheck.h"

#include "platform/DriveTable.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsPlainName(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

} // namespace

TKXFolderFileCheck::~TKXFolderFileCheck()
{
    if (FFolderHandle >= 0)
        ::close(FFolderHandle);
}

bool TKXFolderFileCheck::Exists(const QString& path)
{
    // A file found under the folder's host path is the one the look-up of the whole path
    // finds; anything else is looked up whole.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\')) + 1;
    const QStringView name = QStringView(path).mid(cut);
    if (cut > 0 && IsPlainName(name)) {
        const QStringView folder = QStringView(path).left(cut);
        if (folder != FFolder) {
            FFolder = folder.toString();
            FHostFolder = TDriveTable::Current().ToHostPath(FFolder);
            if (FFolderHandle >= 0)
                ::close(FFolderHandle);
            FFolderHandle = FHostFolder.endsWith(QLatin1Char('/'))
                ? ::open(QFile::encodeName(FHostFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                : -1;
        }
        // A status, not an access check: that one switches the credentials on every call.
        struct stat status;
        if (FFolderHandle >= 0 && ::fstatat(FFolderHandle, QFile::encodeName(name.toString()).constData(), &status, 0) == 0)
            return true;
    }
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo::exists(host);
}
