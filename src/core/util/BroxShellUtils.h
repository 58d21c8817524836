#pragma once
// Shell, file and drive helpers of the shared helper unit: showing a file in the file
// manager, the trash, running a program with administrator rights, byte copies, the folder
// chooser, and questions about drives and volumes. Paths are in the program's Windows form
// ("E:\Music\a.mp3", "\\server\share\a.mp3"); the platform layer translates them.
//
// No routine raises: failures come back as false, an empty text or -1.
// Thread rules: SelectFolder and ShowFileInExplorer on the main thread; the rest anywhere.

#include <QChar>
#include <QFileInfo>
#include <QString>

#include <cstdint>

// Drive type numbers: those of Windows (0 unknown, 1 no root, 2 removable, 3 fixed, 4 remote,
// 5 CD-ROM, 6 RAM disk) and two of the program's own.
constexpr int32_t DRIVE_TYPE_NONE = -1;    // no path, or the query failed
constexpr int32_t DRIVE_TYPE_NETWORK = 10; // a path beginning with a backslash

// False (and nothing opens) when the file does not exist; otherwise shows it selected in the
// file manager, or opens its folder where the file manager cannot select; true when either
// started. An already open window on the folder is left to the file manager, which usually
// raises and reuses it: closing another program's window has no counterpart here.
bool ShowFileInExplorer(const QString& fileName);

// Starts fileName with administrator rights (pkexec) without waiting; params is split like a
// Windows command line (double quotes group) and passed as separate arguments, never through
// a shell. True when the start succeeded.
bool ShellExecuteElevated(const QString& fileName, const QString& params);

// Byte copy to the same name with the extension replaced by ext (".dkbbak"), overwriting.
bool CopyFileToExt(const QString& fileName, const QString& ext);

// To the trash without questions or progress; never a plain delete.
bool RecycleFile(const QString& fileName);
bool RemoveFile(const QString& fileName, bool toRecycleBin);

bool DriveReady(QChar letter);            // the drive of the letter (either case) reports a size
QString DriveVolumeLabel(QChar letter);   // trimmed; empty when none or unknown
int32_t PathDriveType(const QString& path);
QString RemovableDriveLetters();          // removable and optical letters, Z first, never A or B

// Chooses a folder through the question service (util/KXQuestions.h), with the title as its
// caption and the last chosen folder preselected; the browse flags follow the Windows ones
// (64: the new dialog style, which may create a folder, unless 512 forbids it). Empty when
// cancelled. A non-empty initialFolder replaces the last chosen folder before the question;
// a chosen folder becomes the last chosen one.
QString SelectFolder(const QString& title, uint32_t flags, const QString& initialFolder);

QString SystemErrorText(uint32_t code); // empty when the system has no text for it
QString TempFolder();                    // with a trailing backslash

// True for a folder entry other than "." and "..".
bool IsSubFolderEntry(const QFileInfo& entry);
