/*
 * Turns a TDesktopEntry into the text of a desktop entry and saves it, or builds such an entry for
 * a program as a shortcut. A value passes through up to two layers: the program and its arguments
 * are first quoted for the Exec key, then the joined line is escaped like the other text values.
 * The order matters, because a reader undoes the file's escaping before it splits Exec into
 * arguments.
 */
#include "platform/DesktopEntry.h"

#include "platform/DriveTable.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// Matches the whole argument only: "%f" is a field code, while "%f.txt" is ordinary text whose
// percent sign gets doubled.
bool IsFieldCode(const QString& argument)
{
    return argument.size() == 2 && argument.at(0) == QLatin1Char('%') &&
           QStringLiteral("fFuUick").contains(argument.at(1));
}

} // namespace

QString DesktopExecQuote(const QString& argument)
{
    if (IsFieldCode(argument))
        return argument;
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = argument;
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument must become "" in quotes, or it would vanish between the blanks that
    // separate arguments.
    const bool quote = text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); });
    if (!quote)
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        // Inside the quotes these characters keep a special meaning, so a$b becomes "a\$b";
        // DesktopEntryEscape later doubles that backslash in the file.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString DesktopEntryEscape(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString DesktopEntryText(const TDesktopEntry& entry)
{
    QStringList exec{DesktopExecQuote(entry.Program)};
    for (const QString& argument : entry.Arguments)
        exec.append(DesktopExecQuote(argument));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + DesktopEntryEscape(entry.Name) + QLatin1Char('\n');
    if (!entry.Comment.isEmpty())
        text += QStringLiteral("Comment=") + DesktopEntryEscape(entry.Comment) + QLatin1Char('\n');
    // Escaping comes after joining, so the backslashes added by the quoting are themselves
    // doubled.
    text += QStringLiteral("Exec=") + DesktopEntryEscape(exec.join(QLatin1Char(' '))) + QLatin1Char('\n');
    if (!entry.WorkingFolder.isEmpty())
        text += QStringLiteral("Path=") + DesktopEntryEscape(entry.WorkingFolder) + QLatin1Char('\n');
    if (!entry.Icon.isEmpty())
        text += QStringLiteral("Icon=") + DesktopEntryEscape(entry.Icon) + QLatin1Char('\n');
    if (!entry.MimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + entry.MimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    text += QStringLiteral("Terminal=false\n");
    return text;
}

bool WriteDesktopEntry(const QString& hostFile, const TDesktopEntry& entry)
{
    QSaveFile file(hostFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The result of write needs no check here: commit fails if an earlier write failed, and the
    // old file then stays as it was.
    file.write(DesktopEntryText(entry).toUtf8());
    return file.commit();
}

bool CreateShortcut(const QString& targetProgram, const QString& folder, const QString& linkName)
{
    const TDriveTable& table = TDriveTable::Current();
    const QString program = table.ToHostPath(targetProgram);
    const QString hostFolder = table.ToHostPath(folder);
    // An empty host path means that the table has no place for the given path. A slash in the link
    // name would put the file outside the chosen folder.
    if (program.isEmpty() || hostFolder.isEmpty() || linkName.contains(QLatin1Char('/')))
        return false;
    QString name = linkName;
    if (name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        name.chop(4);
    TDesktopEntry entry;
    entry.Name = name;
    entry.Program = program;
    entry.WorkingFolder = QFileInfo(program).absolutePath();
    return WriteDesktopEntry(hostFolder + QLatin1Char('/') + name + QStringLiteral(".desktop"), entry);
}
