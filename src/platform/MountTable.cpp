/*
 * Turns the text of a mount table into entries and finds the mount that a path lies on.
 * ReadMountTable() only fetches the bytes for ParseMountTable(); MountOfPath() then searches the
 * list, with IsHostPathInside() as its test.
 */
#include "platform/MountTable.h"

#include <QFile>

namespace {

QString Unescape(const QByteArray& field)
{
    // Bytes are collected first and decoded at the end, because one character of a name may
    // consist of several bytes.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // "A\040B" becomes "A B". A backslash without three octal digits after it is kept as it
        // is.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QFile::decodeName(out);
}

} // namespace

QList<TMountEntry> ParseMountTable(const QByteArray& text)
{
    QList<TMountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        // Fields are split before they are unescaped, or a blank in a name would divide it.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        mounts.append(TMountEntry{Unescape(fields.at(0)), Unescape(fields.at(1)), Unescape(fields.at(2)),
                                  fields.size() > 3 ? Unescape(fields.at(3)) : QString()});
    }
    return mounts;
}

QList<TMountEntry> ReadMountTable(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files in /proc report no size; read until the end.
    return ParseMountTable(file.readAll());
}

bool IsHostPathInside(const QString& hostPath, const QString& folder)
{
    // "/" needs its own case, as adding a slash to it would give "//".
    if (folder == QLatin1String("/"))
        return hostPath.startsWith(QLatin1Char('/'));
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The added slash keeps "/media/ab" out of "/media/a".
    return hostPath == root || hostPath.startsWith(root + QLatin1Char('/'));
}

// The result points into mounts and is valid only while that list is unchanged; null when no mount
// point contains the path.
const TMountEntry* MountOfPath(const QList<TMountEntry>& mounts, const QString& hostPath)
{
    const TMountEntry* best = nullptr;
    for (const TMountEntry& mount : mounts) {
        if (!IsHostPathInside(hostPath, mount.MountPoint))
            continue;
        if (!best || mount.MountPoint.size() >= best->MountPoint.size())
            best = &mount;
    }
    return best;
}
