/*
 * Finds a block device's UUID or label by searching udev's link folders backwards: it reads where
 * each link points and returns the name of the first link whose target has the wanted device name.
 * Labels are then unescaped, while UUIDs are returned as the link is named.
 */
#include "platform/DiskLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

QString LinkTargetName(const QString& link)
{
    char target[4096];
    // Only the link's text is read, so the target need not exist: "../../sdb1" gives "sdb1".
    // readlink adds no terminating zero, hence the explicit size below.
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    if (size <= 0)
        return QString();
    return QFileInfo(QFile::decodeName(QByteArray(target, size))).fileName();
}

QString LinkNamingDevice(const QString& folder, const QString& deviceName)
{
    // An entry that is no link yields an empty target name, which would equal an empty device name
    // and give a false match.
    if (deviceName.isEmpty())
        return QString();
    const QDir dir(folder);
    // QDir::System is needed because links to device nodes, and broken links, are listed only with
    // it.
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (LinkTargetName(dir.filePath(entry)) == deviceName)
            return entry;
    return QString();
}

} // namespace

QString DeviceNameOf(const QString& mountSource)
{
    if (!mountSource.startsWith(QLatin1String("/dev/")))
        return QString();
    return QFileInfo(mountSource).fileName();
}

QString DiskUuidOf(const QString& devRoot, const QString& deviceName)
{
    return LinkNamingDevice(devRoot + QStringLiteral("/disk/by-uuid"), deviceName);
}

QString DiskLabelOf(const QString& devRoot, const QString& deviceName)
{
    return UnescapeUdevName(LinkNamingDevice(devRoot + QStringLiteral("/disk/by-label"), deviceName));
}

QString UnescapeUdevName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\\' && i + 3 < bytes.size() && bytes.at(i + 1) == 'x') {
            bool ok = false;
            const int code = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                // Bytes are collected first and decoded as UTF-8 at the end, since one character
                // may span several escapes: \xc3\xa9 is a single letter.
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(bytes.at(i));
    }
    return QString::fromUtf8(out);
}
