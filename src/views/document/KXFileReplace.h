#pragma once
// Replacing a file so that a crash at any moment leaves either the old file or the new one:
// the bytes go to a temporary file in the same folder, are flushed to the disk, and the
// temporary file is renamed over the target; the folder is flushed after the rename.
//
// The temporary file is the target's name with its extension replaced by ".tmp". A file of
// that name is taken over only when it is empty or holds the start of what we write (a save
// killed earlier); any other file of that name is the user's, and a unique name beside it is
// used instead.
//
// Thread rules: any thread.

#include <QByteArray>
#include <QString>

enum class TKXReplaceResult { rrDone, rrWriteFailed, rrRenameFailed };

// The ".tmp" name of a host path.
QString TemporaryNameOf(const QString& hostFileName);

// Writes bytes under a temporary name beside hostFileName and renames it over hostFileName,
// which may be read-only (it keeps its permissions, made writable for the owner). signature:
// the bytes a temporary file of ours begins with. On failure, error holds the reason and the
// temporary file is gone.
TKXReplaceResult ReplaceFileContents(const QString& hostFileName, const QByteArray& bytes,
                                     const QByteArray& signature, QString& error);
