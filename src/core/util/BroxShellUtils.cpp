/*
 * Carries out file, drive and folder requests by passing them to the platform layer and the
 * question service, adding small decisions of its own. Failures reach the caller as plain return
 * values: optional results become false or an empty text. The folder chooser alone keeps state
 * between calls, the last folder, which starts empty and lasts as long as the process.
 */
#include "util/BroxShellUtils.h"

#include "util/KXQuestions.h"

#include "platform/DesktopLauncher.h"
#include "platform/DriveTable.h"
#include "platform/FileOps.h"
#include "platform/SpecialFolders.h"
#include "platform/SystemErrors.h"
#include "platform/Trash.h"
#include "platform/VolumeInfo.h"

#include <QProcess>

#include <algorithm>

namespace {

// Returned by reference so that SelectFolder reads and replaces the same text; no lock guards it,
// hence the main-thread rule.
QString& LastChosenFolder()
{
    static QString folder;
    return folder;
}

// The name with its extension (from the last dot of the last name) replaced.
QString ChangeFileExt(const QString& fileName, const QString& ext)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
    // A dot before the last separator belongs to a folder: in C:\My.Music\a the dot is at 5 and
    // the slash at 11, so ext is appended.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? fileName.left(dot) : fileName) + ext;
}

} // namespace

bool ShowFileInExplorer(const QString& fileName)
{
    return ShowInFileManager(fileName);
}

bool ShellExecuteElevated(const QString& fileName, const QString& params)
{
    return RunElevated(fileName, QProcess::splitCommand(params));
}

bool CopyFileToExt(const QString& fileName, const QString& ext)
{
    return CopyFileWithProgress(fileName, ChangeFileExt(fileName, ext), TCopyMode::cmOverwrite);
}

bool RecycleFile(const QString& fileName)
{
    return MoveToTrash(fileName);
}

// A failed move to the trash returns false and does not fall back to deletion.
bool RemoveFile(const QString& fileName, bool toRecycleBin)
{
    return toRecycleBin ? RecycleFile(fileName) : DeleteHostFile(fileName);
}

bool DriveReady(QChar letter)
{
    const auto volume = QueryVolume(letter);
    return volume && volume->TotalSize > 0;
}

QString DriveVolumeLabel(QChar letter)
{
    const auto volume = QueryVolume(letter);
    return volume ? volume->Label.trimmed() : QString();
}

int32_t PathDriveType(const QString& path)
{
    if (path.isEmpty())
        return DRIVE_TYPE_NONE;
    if (path.startsWith(QLatin1Char('\\')))
        return DRIVE_TYPE_NETWORK;
    // Asked for every file added: a drive letter's type depends on the first two characters
    // alone, so the path goes whole, without a copy of its root; a share's root is looked for
    // in the first three only.
    const bool share = path.size() >= 2 && path.at(0) == QLatin1Char('/')
        && (path.at(1) == QLatin1Char('/') || path.at(1) == QLatin1Char('\\'));
    return TDriveTable::Current().DriveType(share ? path.left(3) : path);
}

QString RemovableDriveLetters()
{
    QString letters;
    // Prepending reverses the table's order, so Z comes first only while Drives() lists letters
    // ascending.
    for (const TDriveInfo& drive : TDriveTable::Current().Drives())
        if ((drive.Type == dtRemovable || drive.Type == dtCDRom) && drive.Letter > QLatin1Char('B'))
            letters.prepend(drive.Letter);
    return letters;
}

QString SelectFolder(const QString& title, uint32_t flags, const QString& initialFolder)
{
    const uint32_t NewDialogStyle = 64, NoNewFolderButton = 512;
    // Stored before the question, so it stays remembered even after a cancel.
    if (!initialFolder.isEmpty())
        LastChosenFolder() = initialFolder;
    // 64 allows creating; 0 or 576 (64 + 512) does not.
    const bool mayCreate = (flags & NewDialogStyle) != 0 && (flags & NoNewFolderButton) == 0;
    const std::optional<QString> chosen =
        Questions().ChooseFolder(title, LastChosenFolder(), mayCreate ? kxfoAllowCreate : 0);
    if (!chosen)
        return QString();
    LastChosenFolder() = *chosen;
    return *chosen;
}

QString SystemErrorText(uint32_t code)
{
    return SystemErrorMessage(code);
}

QString TempFolder()
{
    return TempFolderPath();
}

bool IsSubFolderEntry(const QFileInfo& entry)
{
    // isDir() also holds for a symbolic link to a folder, so a recursive caller would follow
    // links.
    return entry.isDir() && entry.fileName() != QLatin1String(".") && entry.fileName() != QLatin1String("..");
}
