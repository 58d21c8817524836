/*
 * Derives the socket path of an endpoint from its names and finds the sockets of a class by
 * listing the runtime folder. Listening and finding both build names here, so they agree on them.
 */
#include "platform/MessageEndpointName.h"

#include "platform/UserRuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

QString ClassPrefix(const QString& className)
{
    // "Ab" gives "4162-". The hyphen is no hexadecimal digit, so the prefix "41-" of class "A"
    // cannot match a socket of "Ab".
    return QString::fromLatin1(className.toUtf8().toHex()) + u'-';
}

QString TitleDigest(const QString& title)
{
    const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(16));
}

const QString Suffix = QStringLiteral(".msg");

} // namespace

QString MessageEndpointPath(const QString& className, const QString& title)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + ClassPrefix(className) + TitleDigest(title) + Suffix;
}

QStringList MessageEndpointCandidates(const QString& className, const std::optional<QString>& title)
{
    // With a title the path is computed without a look at the folder, so its socket may not exist.
    if (title) {
        const QString path = MessageEndpointPath(className, *title);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return {};
    QStringList result;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({ClassPrefix(className) + u'*' + Suffix}, QDir::System | QDir::Files, QDir::Time);
    for (const QString& name : names)
        result << dir.filePath(name);
    return result;
}
