#pragma once
// The program's private folder inside the user's runtime folder (XDG_RUNTIME_DIR, else a
// folder of the user's own in the temporary folder): the home of the single-instance lock,
// the message endpoints' sockets and the player's temporary play list. It is made with mode
// 0700 and used only while it belongs to the user and nobody else may enter it.
//
// Any thread.

#include <QString>

// The host path without a trailing slash; empty when the folder cannot be made safe (the
// reason is then in the second form's error text).
QString UserRuntimeFolder();
QString UserRuntimeFolder(QString& error);
