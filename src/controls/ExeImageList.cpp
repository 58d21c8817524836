/*
 * Turns a file name and icon number into a position in a growing icon list, and draws icons by
 * that position. IconIndexOf looks in the cache, then has TakeIcon find the icon: read from a
 * picture file, named by a desktop entry, or named by the entry that starts the given program. An
 * entry holds either a theme name or an image, and Icon makes a QIcon from it on request. FLock
 * guards the list and the cache together, and new icons are appended, so positions already handed
 * out stay valid.
 */
#include "controls/ExeImageList.h"

#include "platform/DriveTable.h"
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The value of one key of the [Desktop Entry] group.
QString DesktopEntryValue(const QString& desktopFile, const QString& key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    bool inMainGroup = false;
    // The equals sign keeps localized keys out: "Icon=" does not match a line that begins
    // "Icon[de]=".
    const QString prefix = key + QLatin1Char('=');
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

// The program an Exec line starts: its first word, quotes removed.
QString ExecProgram(const QString& exec)
{
    // "vlc %U" gives vlc, and a quoted "/opt/my app/run" followed by %U gives /opt/my app/run.
    // Without a closing quote, everything after the opening one is the program.
    const QString text = exec.trimmed();
    if (text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u'"', 1);
        return end < 0 ? text.mid(1) : text.mid(1, end - 1);
    }
    return text.section(u' ', 0, 0);
}

// Judges by the suffix alone, in either case; the content is not looked at.
bool IsPictureFile(const QString& hostPath)
{
    static const QStringList pictures = {QStringLiteral("ico"), QStringLiteral("png"), QStringLiteral("svg"),
                                         QStringLiteral("xpm")};
    return pictures.contains(QFileInfo(hostPath).suffix().toLower());
}

QImage PictureNumber(const QString& hostPath, int index, int size)
{
    QImageReader reader(hostPath);
    // Picture 0 is read without a jump, because many image formats do not support jumping and
    // would fail here.
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    // The size must be set before the read, so that an SVG is rendered at the list's size; other
    // formats keep their stored size.
    if (reader.format() == "svg")
        reader.setScaledSize(QSize(size, size));
    return reader.read();
}

} // namespace

// The result is the raw value: a theme name, a path, or empty when the entry has none. TakeIcon
// tells them apart.
QString DesktopEntryIcon(const QString& desktopFile)
{
    return DesktopEntryValue(desktopFile, QStringLiteral("Icon"));
}

QString DesktopIconOfProgram(const QString& hostPath)
{
    const QString name = QFileInfo(hostPath).fileName();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString program = ExecProgram(DesktopEntryValue(entry.filePath(), QStringLiteral("Exec")));
            // A program with a slash is compared as a file. A bare name must equal the file's name
            // and also be the one found on the search path, so a namesake in another folder does
            // not match.
            const bool same = program.contains(u'/') ? QFileInfo(program) == QFileInfo(hostPath)
                                                     : program == name &&
                                                           QStandardPaths::findExecutable(program) == hostPath;
            if (same && !program.isEmpty())
                return DesktopEntryIcon(entry.filePath());
        }
    }
    return {};
}

TExeImageList::TExeImageList(int size, QObject* parent) : TKXImageList(parent), FSize(size) {}

int TExeImageList::Count() const
{
    QMutexLocker lock(&FLock);
    return int(FIcons.size());
}

std::optional<TExeImageList::TIconSource> TExeImageList::TakeIcon(const QString& hostPath, int index) const
{
    if (!QFileInfo(hostPath).isFile())
        return std::nullopt;
    if (IsPictureFile(hostPath)) {
        QImage image = PictureNumber(hostPath, index, FSize);
        if (image.isNull())
            return std::nullopt;
        return TIconSource{QString(), std::move(image)};
    }
    if (index != 0)
        return std::nullopt; // a desktop shows one icon per program
    const QString icon = hostPath.endsWith(QLatin1String(".desktop")) ? DesktopEntryIcon(hostPath)
                                                                        : DesktopIconOfProgram(hostPath);
    if (icon.isEmpty())
        return std::nullopt;
    // Anything but an absolute path is kept as a theme name, without checking here that the theme
    // has it.
    if (!QDir::isAbsolutePath(icon))
        return TIconSource{icon, QImage()};
    QImage image = PictureNumber(icon, 0, FSize);
    if (image.isNull())
        return std::nullopt;
    return TIconSource{QString(), std::move(image)};
}

int TExeImageList::IconIndexOf(const QString& fileName, int index)
{
    const QString expanded = ExpandEnvironmentStrings(fileName);
    // The key ignores case and includes the number: "C:\App\a.exe" with 0 becomes
    // "C:\APP\A.EXE:0".
    const QString key = expanded.toUpper() + QLatin1Char(':') + QString::number(index);
    {
        // The lock ends with this block, so the slow file reads below do not hold up other threads
        // that draw or look up icons.
        QMutexLocker lock(&FLock);
        if (auto found = FIndexCashe.constFind(key); found != FIndexCashe.constEnd())
            return found.value();
    }
    if (index < 0)
        return -1;
    const QString hostPath = TDriveTable::Current().ToHostPath(expanded);
    const std::optional<TIconSource> icon = hostPath.isEmpty() ? std::nullopt : TakeIcon(hostPath, index);
    // A failure is not cached, so the next call for the same name searches again.
    if (!icon)
        return -1;
    QMutexLocker lock(&FLock);
    if (auto found = FIndexCashe.constFind(key); found != FIndexCashe.constEnd())
        return found.value(); // another thread took it meanwhile
    FIcons.append(*icon);
    const int listIndex = int(FIcons.size()) - 1;
    FIndexCashe.insert(key, listIndex);
    return listIndex;
}

QIcon TExeImageList::Icon(int index) const
{
    QMutexLocker lock(&FLock);
    // The -1 that IconIndexOf returns on failure ends here as an empty icon, and Draw then paints
    // nothing.
    if (index < 0 || index >= FIcons.size())
        return {};
    const TIconSource& source = FIcons.at(index);
    // The theme is asked on each call, so the stored name follows a change of theme.
    if (!source.ThemeName.isEmpty())
        return QIcon::fromTheme(source.ThemeName);
    // The list stores a QImage, which can be loaded in any thread; the pixmap is made only here,
    // and belongs to the GUI thread.
    return QIcon(QPixmap::fromImage(source.Image));
}

void TExeImageList::Draw(QPainter& painter, int index, int x, int y, uint32_t, bool enabled) const
{
    // Icon takes the lock itself and returns its own QIcon, so painting runs with the lock
    // released.
    const QIcon icon = Icon(index);
    if (!icon.isNull())
        icon.paint(&painter, QRect(x, y, FSize, FSize), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
}
