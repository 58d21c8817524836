/*
 * Turns the balloon markup into Qt rich text or plain text in a single pass. WalkMarkup splits the
 * input by TagPattern and hands the pieces to two callbacks in their written order. For rich text
 * ApplyTag updates a running TRunStyle and StyledRun wraps each piece of text in the style in
 * force at that moment; for plain text only line breaks matter. Both outputs use the same walk, so
 * they agree on what is a tag and what is text.
 */
#include "controls/KXMarkup.h"

#include <QColor>
#include <QList>
#include <QRegularExpression>

namespace {

// Depths rather than one stack of tags, which is why bold, italic and underline may close in any
// order. Colours do nest: the last one applies.
struct TRunStyle {
    int Bold = 0;
    int Italic = 0;
    int Underline = 0;
    QList<QColor> Colors;
};

// "$BBGGRR" is how the class library writes a colour in hexadecimal.
QColor ColorOfName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
        name = name.mid(1, name.size() - 2);
    if (name.startsWith(u'$')) {
        bool ok = false;
        // The lowest byte is red, so "$0000FF" is pure red and "$FF0000" pure blue.
        const uint value = name.mid(1).toUInt(&ok, 16);
        return ok ? QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF) : QColor();
    }
    if (name.startsWith(QLatin1String("cl"), Qt::CaseInsensitive) && name.size() > 2)
        name = name.mid(2);
    return QColor::fromString(name);
}

const QRegularExpression& TagPattern()
{
    // Captures the closing slash, the tag name and the colour value with its quotes. What does not
    // match in full, such as "<table>" or "<b class=x>", stays text.
    static const QRegularExpression pattern(
        QStringLiteral("<(/?)(b|i|u|br|font)(?:\\s+color\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+))?\\s*/?>"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Plain text with the entities of EscapeMarkup turned back into letters.
QString DecodeEntities(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last: "&amp;lt;" must become "&lt;" and not go on to become "<".
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

QString StyledRun(const QString& text, const TRunStyle& style)
{
    // Decoding before escaping brings both spellings to one form: "a < b" and "a &lt; b" each end
    // as "a &lt; b", with nothing escaped twice.
    QString html = DecodeEntities(text).toHtmlEscaped();
    // Done after the escaping, which would otherwise turn the inserted tag into visible text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    QString css;
    if (style.Bold > 0)
        css += QLatin1String("font-weight:bold;");
    if (style.Italic > 0)
        css += QLatin1String("font-style:italic;");
    if (style.Underline > 0)
        css += QLatin1String("text-decoration:underline;");
    if (!style.Colors.isEmpty() && style.Colors.constLast().isValid())
        css += QStringLiteral("color:%1;").arg(style.Colors.constLast().name());
    if (css.isEmpty())
        return html;
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(css, html);
}

void ApplyTag(TRunStyle& style, const QRegularExpressionMatch& tag, QString& out)
{
    const bool closing = !tag.captured(1).isEmpty();
    const QString name = tag.captured(2).toLower();
    // The depth stops at 0, so a stray closing tag does not cancel the next opening one.
    auto step = [closing](int& depth) { depth = closing ? qMax(0, depth - 1) : depth + 1; };
    if (name == QLatin1String("b"))
        step(style.Bold);
    else if (name == QLatin1String("i"))
        step(style.Italic);
    else if (name == QLatin1String("u"))
        step(style.Underline);
    else if (name == QLatin1String("br"))
        out += QLatin1String("<br>");
    else if (closing) {
        // A closing font tag without an opening one is ignored, since removeLast needs a non-empty
        // list.
        if (!style.Colors.isEmpty())
            style.Colors.removeLast();
    } else {
        // A colour we cannot read keeps the colour around it, so its closing tag still pairs.
        const QColor color = ColorOfName(tag.captured(3));
        // With no colour around it an invalid one is stored, which StyledRun leaves out of the
        // style.
        style.Colors.append(color.isValid() || style.Colors.isEmpty() ? color : style.Colors.constLast());
    }
}

// For "a<b>c</b>" the calls are text a, tag, text c, tag. Empty stretches between tags are
// skipped, and text after the last tag is delivered at the end.
template <typename OnText, typename OnTag>
void WalkMarkup(const QString& markup, OnText onText, OnTag onTag)
{
    qsizetype at = 0;
    auto tags = TagPattern().globalMatch(markup);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        if (tag.capturedStart() > at)
            onText(markup.mid(at, tag.capturedStart() - at));
        onTag(tag);
        at = tag.capturedEnd();
    }
    if (at < markup.size())
        onText(markup.mid(at));
}

} // namespace

// Works letter by letter, so the ampersands of the entities it writes are not escaped again.
QString EscapeMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QString MarkupToRichText(const QString& markup)
{
    TRunStyle style;
    QString out;
    WalkMarkup(markup, [&](const QString& text) { out += StyledRun(text, style); },
               [&](const QRegularExpressionMatch& tag) { ApplyTag(style, tag, out); });
    // Rich text would otherwise fold runs of spaces into one; pre-wrap keeps them and still wraps
    // long lines.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(out);
}

QString MarkupToPlainText(const QString& markup)
{
    QString out;
    WalkMarkup(markup, [&](const QString& text) { out += DecodeEntities(text); },
               [&](const QRegularExpressionMatch& tag) {
                   if (tag.captured(2).compare(QLatin1String("br"), Qt::CaseInsensitive) == 0)
                       out += QLatin1Char('\n');
               });
    return out;
}
