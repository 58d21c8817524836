/*
 * Finds the user's standard folders through Qt, turns them into Windows paths through the current
 * drive table, and uses them to expand %NAME% references in text. The host-path functions give the
 * native form, and their Windows counterparts convert that result. Expansion is a single pass from
 * left to right, so inserted text is not expanded again.
 */
#include "platform/SpecialFolders.h"

#include "platform/DriveTable.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The generic locations are used because they are the shared base folders, without a sub-folder
// for this application.
QStandardPaths::StandardLocation LocationOf(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::sfAppData: return QStandardPaths::GenericConfigLocation;
    case TSpecialFolder::sfLocalAppData: return QStandardPaths::GenericDataLocation;
    case TSpecialFolder::sfPersonal: return QStandardPaths::DocumentsLocation;
    case TSpecialFolder::sfMyMusic: return QStandardPaths::MusicLocation;
    case TSpecialFolder::sfMyPictures: return QStandardPaths::PicturesLocation;
    case TSpecialFolder::sfDesktop: return QStandardPaths::DesktopLocation;
    case TSpecialFolder::sfProfile: return QStandardPaths::HomeLocation;
    }
    return QStandardPaths::HomeLocation;
}

} // namespace

QString SpecialFolderHostPath(TSpecialFolder folder)
{
    return QStandardPaths::writableLocation(LocationOf(folder));
}

QString SpecialFolderPath(TSpecialFolder folder)
{
    return TDriveTable::Current().ToWindowsPath(SpecialFolderHostPath(folder));
}

QString TempFolderHostPath()
{
    return QDir::tempPath();
}

QString TempFolderPath()
{
    QString path = TDriveTable::Current().ToWindowsPath(TempFolderHostPath());
    // The backslash is added only when missing, since a path that maps to a drive root may already
    // end in one.
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    return path;
}

// Names are tried in order: special folders, the temporary folder, then the environment. A
// variable that is set but empty counts as unknown and stays as written.
QString ExpandEnvironmentStrings(const QString& text)
{
    static const struct {
        const char* Name;
        TSpecialFolder Folder;
    } folders[] = {{"APPDATA", TSpecialFolder::sfAppData},
                   {"LOCALAPPDATA", TSpecialFolder::sfLocalAppData},
                   {"USERPROFILE", TSpecialFolder::sfProfile}};
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // Without a closing percent sign the rest is plain text, so "50%" passes through
        // unchanged.
        if (close < 0) {
            result += text.mid(pos);
            break;
        }
        result += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        QString value;
        for (const auto& folder : folders)
            if (name.compare(QLatin1String(folder.Name), Qt::CaseInsensitive) == 0)
                value = SpecialFolderPath(folder.Folder);
        if (value.isEmpty() && (name.compare(QLatin1String("TEMP"), Qt::CaseInsensitive) == 0 ||
                                name.compare(QLatin1String("TMP"), Qt::CaseInsensitive) == 0)) {
            value = TempFolderPath();
            // TempFolderPath ends in a backslash, which is dropped so that "%TEMP%\x" does not get
            // two.
            value.chop(1);
        }
        if (value.isEmpty() && !name.isEmpty())
            value = qEnvironmentVariable(name.toLocal8Bit().constData());
        // Only the text before the closing percent sign is copied. In "50% of %TEMP%" the first
        // pair encloses " of ", which is unknown, and its second sign then opens %TEMP%. "%%"
        // likewise comes out unchanged.
        if (value.isEmpty()) {
            result += text.mid(open, close - open);
            pos = close; // the closing % may open the next reference
            continue;
        }
        result += value;
        pos = close + 1;
    }
    return result;
}
