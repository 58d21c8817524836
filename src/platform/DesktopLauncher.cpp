/*
 * Hands files, URLs and programs to the desktop through an exchangeable IDesktopLauncher. The free
 * functions first turn a path into a host path with the current drive table and check it, then
 * call whichever launcher DesktopLauncher returns. ShowInFileManager has a second way to go when
 * the first call fails.
 */
#include "platform/DesktopLauncher.h"

#include "platform/DriveTable.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>

namespace {

class TSystemLauncher : public IDesktopLauncher {
public:
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    bool ShowItems(const QList<QUrl>& items) override
    {
        QStringList uris;
        for (const QUrl& item : items)
            uris.append(item.toString(QUrl::FullyEncoded));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // The second argument is the startup id that the D-Bus method expects; it is left empty.
        call << uris << QString();
        // The call blocks its thread for up to 5000 ms. A timeout or a missing service comes back
        // as an error message, which the next line turns into false.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    bool StartDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

// Borrowed, not owned: whoever installs a launcher must keep it alive until another one or nullptr
// is stored.
std::atomic<IDesktopLauncher*> Injected{nullptr};

QString HostPathOf(const QString& path)
{
    return TDriveTable::Current().ToHostPath(path);
}

bool LooksLikeUrl(const QString& text)
{
    // "C:\..." has a one-letter scheme-like start; real schemes are longer.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon > 1 && !text.startsWith(QLatin1Char('/')) && QUrl(text).isValid() &&
           !QUrl(text).scheme().isEmpty() && text.mid(colon, 3) == QLatin1String("://");
}

} // namespace

IDesktopLauncher& DesktopLauncher()
{
    if (IDesktopLauncher* injected = Injected.load())
        return *injected;
    static TSystemLauncher system;
    return system;
}

void SetDesktopLauncher(IDesktopLauncher* launcher)
{
    Injected.store(launcher);
}

bool OpenWithDesktop(const QString& pathOrUrl)
{
    if (LooksLikeUrl(pathOrUrl))
        return DesktopLauncher().OpenUrl(QUrl(pathOrUrl));
    const QString host = HostPathOf(pathOrUrl);
    if (host.isEmpty() || !QFileInfo::exists(host))
        return false;
    return DesktopLauncher().OpenUrl(QUrl::fromLocalFile(host));
}

bool ShowInFileManager(const QString& path)
{
    const QString host = HostPathOf(path);
    if (host.isEmpty() || !QFileInfo::exists(host))
        return false;
    if (DesktopLauncher().ShowItems({QUrl::fromLocalFile(host)}))
        return true;
    // No selection is possible this way, so the folder that holds the item is opened, not the item
    // itself.
    return DesktopLauncher().OpenUrl(QUrl::fromLocalFile(QFileInfo(host).absolutePath()));
}

bool RunElevated(const QString& program, const QStringList& arguments)
{
    QString executable = HostPathOf(program);
    // A bare name such as "tool" holds no slash after the conversion and is searched on PATH;
    // anything with a slash is taken as a path.
    if (!executable.contains(QLatin1Char('/')))
        executable = QStandardPaths::findExecutable(executable);
    if (executable.isEmpty())
        return false;
    // pkexec wants an absolute program path; that also keeps a name with a leading dash from
    // being read as one of its options.
    executable = QFileInfo(executable).absoluteFilePath();
    // With the system launcher, true says only that pkexec started, not that the user gave the
    // password or that the program ran.
    return DesktopLauncher().StartDetached(QStringLiteral("pkexec"), QStringList{executable} + arguments);
}
