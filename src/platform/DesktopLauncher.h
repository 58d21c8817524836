#pragma once
// The desktop's side of the shell: opening a file or URL with the handler the user chose,
// showing files in the file manager, starting programs. Never through a shell: programs get
// their arguments as a list, so quotes, blanks and leading dashes in names mean nothing.
// Tests install their own launcher (SetDesktopLauncher), so nothing opens a window.
//
// Thread rules: main thread (the system launcher talks to D-Bus and the desktop services).

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class IDesktopLauncher {
public:
    virtual ~IDesktopLauncher() = default;
    // The desktop's handler for the URL (xdg-open's choice); false when none could start.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // The file manager's window on the items' folder with the items selected
    // (org.freedesktop.FileManager1.ShowItems); false when no file manager offers that.
    virtual bool ShowItems(const QList<QUrl>& items) = 0;
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

IDesktopLauncher& DesktopLauncher(); // the system's unless a test installed another
void SetDesktopLauncher(IDesktopLauncher* launcher); // nullptr: back to the system's

// Opens a Windows-form path, host path or URL ("http://...") with the desktop's handler.
bool OpenWithDesktop(const QString& pathOrUrl);

// Shows a file in the file manager, selected; without FileManager1, opens its folder.
bool ShowInFileManager(const QString& path);

// Starts a program with administrator rights through pkexec (which asks for the password).
// The program is found on PATH when it is not a path.
bool RunElevated(const QString& program, const QStringList& arguments);
