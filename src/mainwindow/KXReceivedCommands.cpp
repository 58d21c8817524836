/*
 * Turns window messages into calls on the command target. HandleMainWindowMessage separates
 * copy-data from the restore message; HandleCopyData then picks a command by WParam, with the text
 * as its path and LParam as its number. Commands about an item first look it up in the open
 * catalogue by its normalised path, and end quietly when it is not there.
 */
#include "mainwindow/KXReceivedCommands.h"

#include "catalogue/KXDataBase.h"
#include "mainwindow/KXHandOverProtocol.h"
#include "platform/MessageTarget.h"
#include "util/BroxPathUtils.h"

namespace {

constexpr uint32_t AimpTreePagesCode = 2;

// Null stands for no catalogue, an empty path or an unknown item; callers treat these alike.
TDBFieldID FindItem(const QString& path, IKXCommandTarget& target)
{
    TKXDataBase* dataBase = target.DataBase();
    if (!dataBase || path.isEmpty())
        return nullptr;
    return dataBase->FindFile(NormalizeItemPath(path, *dataBase));
}

void OpenFile(const QString& path, IKXCommandTarget& target)
{
    if (path.isEmpty() || !target.FileExists(path))
        return;
    // The ending alone decides, in either letter case; a file with another ending is ignored.
    if (path.endsWith(QStringLiteral(".kxt"), Qt::CaseInsensitive))
        target.LoadTreeFile(path);
    else if (path.endsWith(QStringLiteral(".dkb"), Qt::CaseInsensitive))
        target.OpenCatalogue(path);
}

void FindSame(const QString& path, int64_t which, IKXCommandTarget& target)
{
    const TDBFieldID item = FindItem(path, target);
    if (!item)
        return;
    switch (which) {
    case 0: target.FindSameInDB(item, fkxArtist); break;
    case 1: target.FindSameInDB(item, fkxAlbum); break;
    case 2: target.FindSameInDB(item, fkxFolder); break;
    default: break;
    }
    // Runs for an unknown number too: once the item is found, the window comes up even if no
    // search was started.
    target.DoRestoreApp();
}

void FindInTreePage(const QString& path, int64_t page, IKXCommandTarget& target)
{
    const TDBFieldID item = FindItem(path, target);
    if (!item)
        return;
    // For example, -1 becomes 4294967295 and fails the check below.
    const auto index = uint32_t(page); // taken as unsigned: a negative number is out of range too
    // A negative page count is raised to 0 first; cast directly, it would become a huge limit and
    // let every index pass.
    if (index < uint32_t(std::max(target.TreePageCount(), 0)))
        target.FindInTreePage(item, int(index));
    target.DoRestoreApp();
}

} // namespace

void SendTreePagesToAimp(IKXCommandTarget& target)
{
    target.SendToAimpHelper(AimpTreePagesCode, CopyDataText(target.VisibleTreePageNames().join(QStringLiteral("\r\n"))));
}

namespace {

int64_t HandleCopyData(const TWindowMessage& message, IKXCommandTarget& target)
{
    const QString text = CopyDataTextOf(message.Data);
    switch (message.WParam) {
    case cdcOpenFile: OpenFile(text, target); break;
    case cdcAddFile:
        if (!text.isEmpty())
            target.StartAddPath(text);
        break;
    case cdcFindSame: FindSame(text, message.LParam, target); break;
    case cdcFindInTreePage: FindInTreePage(text, message.LParam, target); break;
    case cdcSendTreePages: SendTreePagesToAimp(target); break;
    default: break; // 0, 3, 7 and up mean nothing
    }
    return 0;
}

} // namespace

QString NormalizeItemPath(const QString& path, const TKXDataBase& dataBase)
{
    QString result = path;
    if (result.startsWith(QStringLiteral("cue:"), Qt::CaseInsensitive)) {
        const QString rest = result.mid(result.indexOf(u':') + 1);
        // The last colon splits off the track, as the sheet path may hold a drive colon:
        // "cue:C:\a.cue:3" gives "C:\a.cue\3.cuepart". Without a colon only the "cue:" prefix is
        // dropped.
        const qsizetype last = rest.lastIndexOf(u':');
        if (last > 0)
            result = rest.left(last) + u'\\' + rest.mid(last + 1) + QStringLiteral(".cuepart");
        else
            result = rest;
    }
    // Only a path with a drive letter has a drive part to replace; a network path stays.
    if (result.size() >= 2 && result.at(1) == u':')
        result = ReplacePathRoot(result, dataBase.DriveList().DriveName(result));
    // The drive step comes after the cue step, so a sheet's path gets its stored disc name as
    // well.
    return result;
}

int64_t HandleMainWindowMessage(const TWindowMessage& message, IKXCommandTarget& target)
{
    if (message.Kind == TMessageKind::mkCopyData && message.Msg == WM_COPYDATA)
        return HandleCopyData(message, target);
    if (message.Msg == KXM_RESTOREAPP)
        target.DoRestoreApp();
    return 0;
}
