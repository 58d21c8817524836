/*
 * Registering writes three things in order: the MIME package, the application entry, and the
 * user's default in mimeapps.list; then it starts the cache tools. A failing step ends the call
 * and leaves what was written before it. The list file is read into lines, changed in place by
 * section and key, and written back whole. Asking and unregistering work on that list file alone.
 */
#include "platform/FileTypeAssociation.h"

#include "platform/DesktopEntry.h"
#include "platform/DesktopLauncher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

QString DataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString MimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

// The package file is named after the entry without its suffix of eight characters:
// "korvex.desktop" gives "korvex".
QString PackageName(const TFileTypeInfo& info)
{
    QString name = info.DesktopId;
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

// QSaveFile puts the new file in place only at commit, so a failed write leaves the earlier
// package as it was.
bool WriteMimePackage(const TFileTypeInfo& info)
{
    const QString folder = DataFolder() + QStringLiteral("/mime/packages");
    QDir().mkpath(folder);
    QSaveFile file(folder + QLatin1Char('/') + PackageName(info) + QStringLiteral(".xml"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), info.MimeType);
    xml.writeTextElement(QStringLiteral("comment"), info.Comment);
    // An empty element closes itself, so the attribute goes to it and the two end calls below
    // close mime-type and mime-info.
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), info.Pattern);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return file.commit();
}

// mimeapps.list as lines, so that everything the user or other programs keep there stays.
QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text ending in a line break splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". It is dropped because WriteLines adds the last break again; otherwise the file would
    // grow by a blank line each time.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool WriteLines(const QString& fileName, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

// Sets (or with an empty value removes) key=value in a section, adding the section as needed.
void SetIniValue(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype at = lines.indexOf(header);
    if (at < 0) {
        if (value.isEmpty())
            return;
        // A blank line sets the new section off from the one before, unless one is there already
        // or the file is empty.
        if (!lines.isEmpty() && !lines.last().isEmpty())
            lines.append(QString());
        lines.append(header);
        at = lines.size() - 1;
    }
    // end becomes the index just past the section: the next header or the end of the file.
    qsizetype end = at + 1;
    while (end < lines.size() && !lines.at(end).startsWith(QLatin1Char('[')))
        ++end;
    for (qsizetype i = at + 1; i < end; ++i) {
        if (lines.at(i).section(QLatin1Char('='), 0, 0).trimmed() != key)
            continue;
        if (value.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = key + QLatin1Char('=') + value;
        // Returning at once also matters after a removal, as end no longer fits the shortened
        // list.
        return;
    }
    if (value.isEmpty())
        return;
    // Steps back over blank lines so that the new key joins the section's others. With the header
    // at 0, a key at 1, a blank at 2 and the next header at 3, end is 3 and the key goes in at 2.
    qsizetype insertAt = end;
    while (insertAt > at + 1 && lines.at(insertAt - 1).isEmpty())
        --insertAt;
    lines.insert(insertAt, key + QLatin1Char('=') + value);
}

QString IniValue(const QStringList& lines, const QString& section, const QString& key)
{
    const qsizetype at = lines.indexOf(QLatin1Char('[') + section + QLatin1Char(']'));
    // A missing section starts the loop at the list's size, so it does not run and the result is
    // empty. The value is all that follows the first "=", so it may contain more of them.
    for (qsizetype i = at < 0 ? lines.size() : at + 1; i < lines.size() && !lines.at(i).startsWith(QLatin1Char('[')); ++i)
        if (lines.at(i).section(QLatin1Char('='), 0, 0).trimmed() == key)
            return lines.at(i).section(QLatin1Char('='), 1).trimmed();
    return QString();
}

// The tools run detached and their outcome is not looked at; a missing tool is skipped, and
// registration still succeeds.
void RefreshCaches()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        DesktopLauncher().StartDetached(mime, {DataFolder() + QStringLiteral("/mime")});
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        DesktopLauncher().StartDetached(desktop, {DataFolder() + QStringLiteral("/applications")});
}

} // namespace

bool RegisterFileType(const TFileTypeInfo& info)
{
    if (!WriteMimePackage(info))
        return false;
    const QString applications = DataFolder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    TDesktopEntry entry;
    entry.Name = info.ProgramName;
    entry.Comment = info.Comment;
    entry.Program = info.Program;
    // In a desktop entry %f stands for a single file, so the program gets one path per start.
    entry.Arguments = {QStringLiteral("%f")};
    entry.MimeTypes = {info.MimeType};
    if (!WriteDesktopEntry(applications + QLatin1Char('/') + info.DesktopId, entry))
        return false;
    QStringList lines = ReadLines(MimeAppsFile());
    // The value is a list in which each entry ends with a semicolon; IsFileTypeRegistered splits
    // it there.
    SetIniValue(lines, QStringLiteral("Default Applications"), info.MimeType, info.DesktopId + QLatin1Char(';'));
    SetIniValue(lines, QStringLiteral("Added Associations"), info.MimeType, info.DesktopId + QLatin1Char(';'));
    if (!WriteLines(MimeAppsFile(), lines))
        return false;
    RefreshCaches();
    return true;
}

bool IsFileTypeRegistered(const TFileTypeInfo& info)
{
    const QString value = IniValue(ReadLines(MimeAppsFile()), QStringLiteral("Default Applications"), info.MimeType);
    // Only the first entry counts as the default. An empty list gives an empty text here, not an
    // error.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0) == info.DesktopId;
}

bool UnregisterFileTypeHandler(const TFileTypeInfo& info)
{
    QStringList lines = ReadLines(MimeAppsFile());
    // When another program is the default there is nothing to take away: its entry stays and the
    // call succeeds.
    if (!IsFileTypeRegistered(info))
        return true;
    SetIniValue(lines, QStringLiteral("Default Applications"), info.MimeType, QString());
    return WriteLines(MimeAppsFile(), lines);
}
