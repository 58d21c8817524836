/*
 * Builds HTML from the version data of a program file. TechInfoTable escapes the plain values
 * itself and passes the comments through LinkifyText, which escapes its own output piece by piece.
 * Since the reader returns nullopt, TCustomPlayer::UpdateTechInfo takes its empty branch.
 */
#include "players/PlayerTechInfo.h"

#include <QRegularExpression>

std::optional<TFileVersionInfo> ReadFileVersionInfo(const QString& fileName)
{
    return std::nullopt; // the program files of this platform have no version resource
}

QString TechInfoTable(const TFileVersionInfo& info)
{
    QString rows;
    const auto row = [&rows](const QString& caption, const QString& value, bool bold) {
        if (value.isEmpty())
            return;
        rows += QStringLiteral("<tr><td>") + caption + QStringLiteral("</td><td>") + (bold ? QStringLiteral("<b>") : QString())
              + value + (bold ? QStringLiteral("</b>") : QString()) + QStringLiteral("</td></tr>\r\n");
    };
    row(QStringLiteral("Версия"), info.ProductVersion.toHtmlEscaped(), true);
    row(QStringLiteral("Версия файла"), info.FileVersion.toHtmlEscaped(), true);
    row(QStringLiteral("Производитель"), info.CompanyName.toHtmlEscaped(), false);
    // Not escaped again here, or the link tags would show as text. Captions leave out scheme,
    // port, query and fragment.
    row(QStringLiteral("Дополнительные сведенья"), LinkifyText(info.Comments, lpHost | lpPath), false);
    if (rows.isEmpty())
        return {};
    return QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

QString LinkifyText(const QString& text, uint32_t flags)
{
    static const QRegularExpression address(QStringLiteral(
        "(?i)((FTP|HTTP)://|www\\.)([\\w\\d\\-]+(\\.[\\w\\d\\-]+)+)(:\\d\\d?\\d?\\d?\\d?)?"
        "(((/[%+\\w\\d\\-\\\\\\.]*)+)*)(\\?[^\\s=&]+=[^\\s=&]+(&[^\\s=&]+=[^\\s=&]+)*)?(#[\\w\\d\\-%+]+)?"));
    // The text may come from an outside program file: everything it holds is escaped.
    QString result;
    // End of the source text already written. For a match at 4 to 20 in a text of 25 characters,
    // the loop writes 0 to 4 and the link, and the tail adds 20 to 25.
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = address.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // In such an address group 1 belongs to the host, so it is joined back to group 3 and the
        // scheme is supplied.
        const bool www = match.captured(1).compare(QStringLiteral("www."), Qt::CaseInsensitive) == 0;
        const QString scheme = www ? QStringLiteral("http://") : match.captured(1);
        const QString host = www ? match.captured(1) + match.captured(3) : match.captured(3);
        const QString target = www ? QStringLiteral("http://") + match.captured(0) : match.captured(0);
        QString caption;
        if (flags & lpScheme) caption += scheme;
        if (flags & lpHost) caption += host;
        if (flags & lpPort) caption += match.captured(5);
        if (flags & lpPath) caption += match.captured(6);
        if (flags & lpQuery) caption += match.captured(9);
        if (flags & lpFragment) caption += match.captured(11);
        // Escaping comes after matching, because an ampersand turned into an entity beforehand
        // would change what the query pattern sees.
        result += text.mid(copied, match.capturedStart() - copied).toHtmlEscaped();
        result += QStringLiteral("<a href=\"") + target.toHtmlEscaped() + QStringLiteral("\">") + caption.toHtmlEscaped()
                + QStringLiteral("</a>");
        copied = match.capturedEnd();
    }
    result += text.mid(copied).toHtmlEscaped();
    return result;
}
