#include "util/BroxPathUtils.h"

#include <algorithm>

namespace {

const QChar Backslash = QLatin1Char('\\');
const QChar Colon = QLatin1Char(':');

bool IsNetworkPath(const QString& path)
{
    return path.startsWith(QLatin1String("\\\\"));
}

bool IsDrivePath(const QString& path)
{
    return path.size() >= 2 && path[1] == Colon;
}

// Index (0-based) of the backslash that ends the share of a network path, or -1.
qsizetype ShareEnd(const QString& path)
{
    const qsizetype serverEnd = path.indexOf(Backslash, 2);
    if (serverEnd < 0)
        return -1;
    return path.indexOf(Backslash, serverEnd + 1);
}

// The folder of a file name with its trailing backslash (or the colon of "C:a.dkb").
QString FileFolder(const QString& fileName)
{
    const qsizetype last = std::max(fileName.lastIndexOf(Backslash), fileName.lastIndexOf(Colon));
    return fileName.left(last + 1);
}

// The letter and colon of a drive path, or "\\server\share" (no trailing backslash) of a
// network path; empty for anything else.
QString FileDrive(const QString& fileName)
{
    if (IsDrivePath(fileName))
        return fileName.left(2);
    if (!IsNetworkPath(fileName))
        return QString();
    const qsizetype end = ShareEnd(fileName);
    return end < 0 ? fileName : fileName.left(end);
}

} // namespace

QString MakeRelPath(const QString& baseFile, const QString& path)
{
    if (path.isEmpty() || baseFile.isEmpty() || path[0] != baseFile[0])
        return path;
    const QString folder = FileFolder(baseFile);
    if (path.startsWith(folder))
        return path.mid(folder.size());
    // Only a drive path has a letter and colon to drop; anything else (a network path, a disc
    // path whose name shares the first character) must not lose two characters.
    if (!IsDrivePath(path))
        return path;
    return path.mid(2);
}

QString ExpandRelPath(const QString& baseFile, const QString& path)
{
    if (path.isEmpty() || path.contains(Colon) || IsNetworkPath(path))
        return path;
    if (path.startsWith(Backslash))
        return FileDrive(baseFile) + path;
    return FileFolder(baseFile) + path;
}

QString ExpandRelPathEx(const QString& path, const QString& baseFile)
{
    if (path.size() < 3 || path[1] == Colon || IsNetworkPath(path))
        return path;
    if (!path.startsWith(Backslash))
        return FileFolder(baseFile) + path;
    if (IsNetworkPath(baseFile))
        return FileDrive(baseFile) + path;
    return PathRoot(baseFile) + Colon + path;
}

QString PathRoot(const QString& path)
{
    if (IsNetworkPath(path)) {
        const qsizetype end = ShareEnd(path);
        return end < 0 ? path : path.left(end + 1);
    }
    const qsizetype colon = path.indexOf(Colon);
    return colon < 0 ? QString() : path.left(colon);
}

QString ReplacePathRoot(const QString& path, const QString& newRoot)
{
    const qsizetype colon = path.indexOf(Colon);
    return newRoot + (colon < 0 ? path : path.mid(colon));
}

QString AddBackslash(const QString& s)
{
    if (s.isEmpty() || s.endsWith(Backslash))
        return s;
    return s + Backslash;
}

QString RemoveBackslash(const QString& s)
{
    if (!s.endsWith(Backslash))
        return s;
    return s.left(s.size() - 2);
}

int32_t CountPathDelimiters(const QString& path)
{
    if (path.size() <= 2)
        return 0;
    return int32_t(QStringView(path).mid(2).count(Backslash));
}

bool FindPathDelimiter(const QString& path, int32_t level, int32_t count, int32_t pos)
{
    if (count < 0 || pos < 0)
        return CountPathDelimiters(path) >= level;
    if (count > level)
        return true;
    // Position pos is 1-based, so the characters after it start at index pos.
    for (qsizetype i = pos; i < path.size(); ++i) {
        if (path[i] == Backslash && ++count >= level)
            return true;
    }
    return false;
}

namespace {

// The text from index start up to the next backslash; pos receives that backslash's 1-based
// position, or the length plus one when the text ends first.
QString PartUpToBackslash(const QString& path, qsizetype start, int32_t& pos)
{
    start = std::min(start, path.size());
    qsizetype end = path.indexOf(Backslash, start);
    if (end < 0)
        end = path.size();
    pos = int32_t(end + 1);
    return path.mid(start, end - start);
}

// Index just after the level-th backslash counted from the first character, or -1.
qsizetype AfterNthBackslash(const QString& path, int32_t level)
{
    qsizetype at = -1;
    for (int32_t n = 0; n < level; ++n) {
        at = path.indexOf(Backslash, at + 1);
        if (at < 0)
            return -1;
    }
    return at + 1;
}

} // namespace

QString PathPart(const QString& path, int32_t level, int32_t& pos)
{
    if (level == 0) {
        if (IsNetworkPath(path))
            return PartUpToBackslash(path, 2, pos);
        const qsizetype colon = path.indexOf(Colon);
        pos = int32_t(colon + 1 + (colon < 0 ? 0 : 1));
        return colon < 0 ? QString() : path.left(colon);
    }
    if (pos >= 1)
        return PartUpToBackslash(path, pos, pos);
    const qsizetype start = AfterNthBackslash(path, level);
    if (start < 0) {
        pos = int32_t(path.size() + 1);
        return QString();
    }
    return PartUpToBackslash(path, start, pos);
}

QString PathWithoutExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('\\')) ? path.left(dot) : path;
}
