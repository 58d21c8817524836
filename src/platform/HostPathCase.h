#pragma once
// Windows finds a file whatever the letter case of its path; here names are exact. This
// resolves a host path without case where the exact one does not exist: folder by folder, a
// missing name is replaced by the one entry of its folder that equals it without case. When
// no entry or several entries match, the rest of the path is kept as given (so a file that
// is about to be created keeps its name). Any thread.

#include <QString>

QString ResolveHostPathCase(const QString& hostPath);
