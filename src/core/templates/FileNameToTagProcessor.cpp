/*
 * Compiles a backslash-separated template into delimiter samples, one list per section, and
 * matches them against a path from its last component upwards. SetScript prepares the sections
 * that Execute reads; with no sections at all Execute succeeds and yields no values. Within a
 * section the samples consume one path component from left to right, each handing what it did not
 * take to the next.
 */
#include "templates/FileNameToTagProcessor.h"

#include <QStringList>

namespace {

// A section without placeholders yields no samples, so its literal text is not compared and the
// component at its level may hold anything.
TIntShablon ParseSection(const QString& section)
{
    TIntShablon samples;
    QString literal;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c != QLatin1Char('%')) {
            literal += c;
            continue;
        }
        if (i + 1 < section.size() && section.at(i + 1) == QLatin1Char('%')) {
            literal += c;
            ++i;
            continue;
        }
        TStringExtractorSample sample;
        sample.Field = i + 1 < section.size() ? TemplateCharToField(section.at(++i)) : fkxNull;
        sample.BegDelimiter = literal;
        if (!samples.empty())
            samples.back().EndDelimiter = literal;
        samples.push_back(sample);
        literal.clear();
    }
    if (!samples.empty())
        samples.back().EndDelimiter = literal;
    return samples;
}

// One sample against the rest of its path part; on a match the value is taken and rest
// keeps the text from the end delimiter on.
bool MatchSample(const TStringExtractorSample& sample, QString& rest, QString& value)
{
    const qsizetype a = sample.BegDelimiter.size();
    const qsizetype b = sample.EndDelimiter.size();
    const qsizetype c = rest.size();
    if (c <= a + b)
        return false;
    qsizetype start = 0;
    if (a > 0) {
        const qsizetype found = rest.indexOf(sample.BegDelimiter);
        if (found < 0)
            return false;
        start = found + a;
    }
    if (start + 1 + b > c)
        return false;
    // An empty end delimiter takes all that is left, so of two placeholders with nothing between
    // them the second meets an empty rest and fails.
    qsizetype end = c;
    if (b > 0) {
        end = rest.indexOf(sample.EndDelimiter, start);
        if (end < 0)
            return false;
    }
    value = rest.mid(start, end - start);
    // The end delimiter stays in rest because it is also the next sample's BegDelimiter: with " -
    // " between two placeholders, "03 - Title" gives "03", leaves " - Title" and then gives
    // "Title".
    rest = rest.mid(end);
    return true;
}

// The path component levels above the last one; empty beyond the path's start.
QString PathPart(const QStringList& components, qsizetype levelsUp)
{
    const qsizetype index = components.size() - 1 - levelsUp;
    return index >= 0 ? components.at(index) : QString();
}

} // namespace

void TFileNameToTagProcessor::SetScript(const QString& script)
{
    QStringList texts = script.split(QLatin1Char('\\'));
    if (texts.size() > 1 && texts.back().isEmpty())
        texts.removeLast();
    TShablonSections sections;
    for (const QString& text : texts)
        sections.push_back(ParseSection(text));
    // Assigned only after every section has parsed, so a script that raises leaves the previous
    // sections and text in place.
    FSections = std::move(sections);
    FScript = script;
}

bool TFileNameToTagProcessor::Execute(const QString& fromString)
{
    ValueArray.clear();
    size_t total = 0;
    for (const TIntShablon& section : FSections)
        total += section.size();
    ValueArray.resize(total);
    const QStringList components = fromString.split(QLatin1Char('\\'));
    const qsizetype n = qsizetype(FSections.size());
    size_t filled = 0;
    for (qsizetype s = n - 1; s >= 0; --s) {
        QString rest = PathPart(components, n - 1 - s);
        for (const TStringExtractorSample& sample : FSections[size_t(s)]) {
            TDBValue& entry = ValueArray[filled++];
            if (!MatchSample(sample, rest, entry.Value))
                return false;
            entry.Field = sample.Field;
        }
    }
    return true;
}
