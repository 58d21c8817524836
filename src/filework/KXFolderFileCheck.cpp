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

int OpenFolder(const QString& hostFolder)
{
    if (!hostFolder.endsWith(QLatin1Char('/')))
        return -1;
    return ::open(QFile::encodeName(hostFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
            if (FFolderHandle >= 0)
                ::close(FFolderHandle);
            // The folder as named, else looked up without case: a folder that opens as named
            // is the one the look-up finds.
            FFolderHandle = OpenFolder(TDriveTable::Current().ToHostPathAsGiven(FFolder));
            if (FFolderHandle < 0)
                FFolderHandle = OpenFolder(TDriveTable::Current().ToHostPath(FFolder));
        }
        // A status, not an access check: that one switches the credentials on every call.
        struct stat status;
        // The name's native form as QFile::encodeName makes it, without a copy of the name.
        if (FFolderHandle >= 0 && ::fstatat(FFolderHandle, name.toLocal8Bit().constData(), &status, 0) == 0)
            return true;
    }
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo::exists(host);
}
