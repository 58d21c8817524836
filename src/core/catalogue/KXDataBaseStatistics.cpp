/*
 * Adds up size, duration and rates over a list of items and renders them through a small template
 * language. Format takes one snapshot for each of its two lists, then scans the template once,
 * letting SnapshotValue turn each code into text and dropping sections whose last value came out
 * empty. Nothing is cached, so each call reads the items again.
 */
#include "catalogue/KXDataBaseStatistics.h"

#include "catalogue/KXDataBase.h"
#include "items/KXFields.h"
#include "util/BroxTextUtils.h"

namespace {

// Title and description come from the caller, so codes 1 and 6 give the same text for either
// snapshot. An unknown code yields an empty text, which Format treats like any other empty value.
QString SnapshotValue(const TKXDataBaseStatisticsSnapshot& s, QChar code, const QString& title,
                      const QString& description)
{
    switch (code.unicode()) {
    case '1': return title;
    case '2': return s.FilesSize_Str;
    case '3': return s.Duration_Str;
    case '4': return s.BitRate_Str;
    case '5': return s.SampleRate_Str;
    case '6': return description;
    case '7': return s.ItemsCount_Str;
    case '8': return s.Rate_Str;
    default: return QString();
    }
}

} // namespace

int64_t TKXDataBaseStatistics::FilesSizeOf(const TDBFieldIDList& items) const
{
    int64_t size = 0;
    for (const TDBFieldID id : items)
        size += FParent.FileSize(id);
    return size;
}

QString TKXDataBaseStatistics::FilesSizeOf_Str(const TDBFieldIDList& items) const
{
    return SizeToStr(FilesSizeOf(items));
}

TKXDataBaseStatisticsSnapshot TKXDataBaseStatistics::Snapshot(const TDBFieldIDList& items) const
{
    TKXDataBaseStatisticsSnapshot s;
    s.ItemsCount = uint32_t(items.size());
    int64_t rates = 0;
    for (const TDBFieldID id : items) {
        s.FilesSize += FParent.FileSize(id);
        s.Duration += FParent.Time(id);
        // BitRate and SampleRate hold running sums until the division below turns them into
        // averages.
        s.BitRate += FParent.BitRate(id);
        s.SampleRate += FParent.SampleRate(id);
        rates += FParent.Rate(id);
    }
    // An empty list must skip this, as count would be zero. The divisions drop the fraction: bit
    // rates 128, 192 and 321 add up to 641 and give 213.
    if (!items.empty()) {
        const int64_t count = int64_t(items.size());
        s.BitRate /= count;
        s.SampleRate /= count;
        s.Rate = int32_t(rates / count);
    }
    s.ItemsCount_Str = QString::number(s.ItemsCount);
    s.FilesSize_Str = SizeToStr(s.FilesSize);
    s.Duration_Str = SecondsToStr(s.Duration);
    s.BitRate_Str = QString::number(s.BitRate);
    s.SampleRate_Str = QString::number(s.SampleRate);
    s.Rate_Str = RateToStars(uint8_t(s.Rate));
    return s;
}

QString TKXDataBaseStatistics::Format(const TDBFieldIDList& items1, const TDBFieldIDList* items2,
                                      const QString& fmtString, const QString& title,
                                      const QString& description) const
{
    const TKXDataBaseStatisticsSnapshot first = Snapshot(items1);
    // Without a second list the & codes read an empty snapshot, so &7 gives "0", which is not an
    // empty value and keeps its section.
    const TKXDataBaseStatisticsSnapshot second = items2 ? Snapshot(*items2) : Snapshot({});
    QString result, pending, section;
    bool sectionHasCode = false;
    bool lastEmpty = true; // before the first code a section counts as after an empty value
    bool anySlash = false;
    const qsizetype n = fmtString.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fmtString[i];
        if ((c == QLatin1Char('%') || c == QLatin1Char('&')) && i + 1 < n) {
            // The code character is consumed here, so a slash right after % or & is no separator.
            // A doubled sign stands for itself and counts as a value; a sign at the very end is
            // plain text.
            const QChar code = fmtString[++i];
            const QString value = code == c ? QString(c)
                                            : SnapshotValue(c == QLatin1Char('%') ? first : second, code, title,
                                                            description);
            section += value;
            lastEmpty = value.isEmpty();
            sectionHasCode = true;
        } else if (c == QLatin1Char('/') && i + 1 < n && fmtString[i + 1] == QLatin1Char('/')) {
            section += c;
            ++i;
        } else if (c == QLatin1Char('/')) {
            anySlash = true;
            // Text without a code waits in pending until the next section with a code shows
            // whether it is needed. For "%1/ - /%6", title "Jazz" and description "Live" give
            // "Jazz - Live"; an empty description gives "Jazz", an empty title "Live".
            if (sectionHasCode) {
                if (!lastEmpty)
                    result += pending + section;
                pending.clear();
            } else if (!lastEmpty) {
                pending += section;
            }
            section.clear();
            sectionHasCode = false;
        } else {
            section += c;
        }
    }
    // Without separators the whole template is one section, and text containing no code is
    // returned as it stands.
    if (!anySlash)
        return lastEmpty && sectionHasCode ? QString() : section;
    if (!lastEmpty)
        result += pending + section;
    return result;
}
