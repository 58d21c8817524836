/*
 * Builds the command line for showing a file; each early return leaves Program empty, which stands
 * for the desktop's own file manager.
 */
#include "mainwindow/commands/KXFileManagerCall.h"

#include "platform/DriveTable.h"

namespace {

QString HostPath(const QString& path)
{
    if (path.startsWith(u'/'))
        return path;
    return TDriveTable::Current().ToHostPath(path);
}

} // namespace

TKXFileManagerCall FileManagerCall(const TKXFileManagerSettings& settings, const QString& hostPath)
{
    TKXFileManagerCall call;
    if (!settings.UseOwnProgram || settings.Program.trimmed().isEmpty())
        return call;
    call.Program = HostPath(settings.Program.trimmed());
    if (call.Program.isEmpty())
        return call;
    call.Arguments << hostPath;
    // A folder that maps to no host path is left out, and the program still starts with the file
    // alone.
    if (settings.SetOtherPanel && !settings.OtherPanelFolder.isEmpty())
        if (const QString folder = HostPath(settings.OtherPanelFolder); !folder.isEmpty())
            call.Arguments << folder;
    return call;
}
