#pragma once
// The host's mount table, read from a file in the format of /proc/self/mounts: one mount a
// line, "source mount-point type options dump pass", with blanks, tabs, newlines and
// backslashes in names written as octal escapes (\040). Pure functions, any thread.

#include <QList>
#include <QString>

struct TMountEntry {
    QString Source;     // "/dev/sdb1", "//server/share", "tmpfs"
    QString MountPoint; // "/media/user/STICK"
    QString FsType;     // "vfat", "iso9660", "cifs"
    QString Options;

    bool operator==(const TMountEntry&) const = default;
};

QList<TMountEntry> ParseMountTable(const QByteArray& text);
QList<TMountEntry> ReadMountTable(const QString& fileName); // empty when unreadable

// The entry whose mount point is the longest folder prefix of hostPath (later entries win
// over earlier ones with the same mount point, as the later mount hides the earlier).
const TMountEntry* MountOfPath(const QList<TMountEntry>& mounts, const QString& hostPath);

// True when hostPath is folder or lies below it, by whole components.
bool IsHostPathInside(const QString& hostPath, const QString& folder);
