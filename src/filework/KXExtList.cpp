/*
 * Keeps a sorted list of strings in which adding, finding and removing share one binary search
 * that ignores case. The search is right only while the list stays in that same order, so new
 * entries go in through Add.
 */
#include "filework/KXExtList.h"

#include <QRegularExpression>

#include <algorithm>

int TKXExtList::LowerBound(const QString& ext) const
{
    const auto it = std::lower_bound(FItems.cbegin(), FItems.cend(), ext, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return int(it - FItems.cbegin());
}

int TKXExtList::IndexOf(const QString& ext) const
{
    const int at = LowerBound(ext);
    if (at < Count() && QString::compare(FItems.at(at), ext, Qt::CaseInsensitive) == 0)
        return at;
    return -1;
}

bool TKXExtList::Add(const QString& ext)
{
    // With flac and mp3 held, MP3 lands on index 1 and is refused, while ogg gets index 2, equal
    // to Count, and goes to the end.
    const int at = LowerBound(ext);
    if (at < Count() && QString::compare(FItems.at(at), ext, Qt::CaseInsensitive) == 0)
        return false;
    FItems.insert(at, ext);
    return true;
}

void TKXExtList::AddAll(const TKXExtList& other)
{
    for (const QString& ext : other.FItems)
        Add(ext);
}

bool TKXExtList::Remove(const QString& ext)
{
    const int at = IndexOf(ext);
    if (at < 0)
        return false;
    FItems.removeAt(at);
    return true;
}

QString TKXExtList::Text() const
{
    return FItems.join(QStringLiteral("\r\n"));
}

void TKXExtList::SetText(const QString& text)
{
    FItems.clear();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    // Add sorts the lines and drops repeats: the lines mp3, APE, MP3 become APE, mp3.
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts))
        Add(line);
}
