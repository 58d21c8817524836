#pragma once
// The shell's special folders, in Windows form (through the drive table) without a trailing
// backslash, except TempFolderPath which, as Windows gives it, ends in one. The host folders
// are the XDG ones (the user's config, data, music... folders) and the temporary folder.
// Any thread.

#include <QString>

enum class TSpecialFolder {
    sfAppData,      // the user's config folder (XDG_CONFIG_HOME)
    sfLocalAppData, // the user's data folder (XDG_DATA_HOME)
    sfPersonal,     // documents
    sfMyMusic,
    sfMyPictures,
    sfDesktop,
    sfProfile,      // the home folder
};

QString SpecialFolderHostPath(TSpecialFolder folder);
QString SpecialFolderPath(TSpecialFolder folder);

QString TempFolderHostPath();
QString TempFolderPath(); // "Z:\tmp\"

// Expands %NAME% references: the Windows names of the special folders (APPDATA, LOCALAPPDATA,
// USERPROFILE, TEMP, TMP) and any variable of the environment; unknown names stay as written.
QString ExpandEnvironmentStrings(const QString& text);
