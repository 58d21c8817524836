#pragma once
// Rebuilds a file as a complete copy named like it with "~" appended and moves the copy over
// it: Fill writes the new bytes into the empty copy. A copy that cannot be made or filled is
// deleted and the file stays as it was.
//
// Thread rules: safe from any thread; two threads never rewrite the same file.

#include "FileHandle.h"

#include <QByteArray>
#include <functional>

bool RewriteThroughCopy(const QByteArray& Name, const std::function<bool(TFileHandle& Copy)>& Fill);
