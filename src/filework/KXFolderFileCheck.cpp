#include "filework/KXFolderFileCheck.h"

#include "platform/DriveTable.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsPlainName(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

// The name's native form as QFile::encodeName makes it. Most names are plain ASCII, whose
// bytes are their own, and are copied where they stand instead of into a block of the heap.
class TNativeName
{
public:
    explicit TNativeName(QStringView name)
    {
        if (size_t(name.size()) < sizeof FAscii) {
            qsizetype i = 0;
            for (; i < name.size() && name[i].unicode() < 0x80; ++i)
                FAscii[i] = char(name[i].unicode());
            FAscii[i] = 0;
            if (i == name.size())
                return;
        }
        FEncoded = name.toLocal8Bit();
    }
    TNativeName(const TNativeName&) = delete;
    TNativeName& operator=(const TNativeName&) = delete;
    const char* Text() const { return FEncoded.isNull() ? FAscii : FEncoded.constData(); }

private:
    char FAscii[256];
    QByteArray FEncoded;
};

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
        // An existence check with the effective ids, which are the ones a status call looks
        // the name up with: it asks for no status (and switches no credentials, as a check
        // with the real ids does), so it costs a fifth less than a status call.
        if (FFolderHandle >= 0 && ::faccessat(FFolderHandle, TNativeName(name).Text(), F_OK, AT_EACCESS) == 0)
            return true;
    }
    const QString host = TDriveTable::Current().ToHostPath(path);
    return !host.isEmpty() && QFileInfo::exists(host);
}
