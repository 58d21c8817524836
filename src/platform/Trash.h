#pragma once
// The freedesktop trash in place of the Recycle Bin. A file (or folder) goes to the home
// trash ($XDG_DATA_HOME/Trash) when it lies on the same file system, otherwise to the trash
// at the top of its own file system ($topdir/.Trash/$uid when that is a sticky folder that
// is no link, else $topdir/.Trash-$uid). Beside it an info file records where it was and
// when ("[Trash Info]", "Path=" percent-encoded, relative to $topdir there,
// "DeletionDate=" local time), written first and exclusively, so two trashings never claim
// one name. When no trash can take the file, it stays where it is and the call fails: the
// trash never turns into a plain delete.
//
// Paths in Windows form or host paths. Returns false and sets LastSystemError() on failure.
// Any thread.

#include <QString>

bool MoveToTrash(const QString& path);

// The home trash folder ($XDG_DATA_HOME/Trash).
QString HomeTrashFolder();
