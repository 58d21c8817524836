/*
 * Turns sizes and durations into text, splits, joins and cleans strings, scores how alike two
 * texts are, and shuffles raw arrays. Size and duration texts are assembled in a stack buffer and
 * reach the caller's QString in one append; SizeToStr and SecondsToStr just wrap the appending
 * versions. Joining ends each item with the separator, which is the form splitting expects. The
 * cut of a text can pass its result through the blank compaction.
 */
#include "util/BroxTextUtils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t KiB = 1024;
constexpr int64_t MiB = 1024 * KiB;
constexpr int64_t GiB = 1024 * MiB;

// The size texts are those of the Russian program, so the decimal separator is the Russian
// comma even on a machine set to another locale.
constexpr char16_t RussianDecimalSeparator = u',';

// A short text built in place and appended to its text at once: a size or a duration costs
// one append, not one for each character.
class TShortText
{
public:
    // The total put into one object must stay within the 96 units of FUnits.
    void Put(char16_t c) { FUnits[FLength++] = c; }
    void Put(std::u16string_view text)
    {
        for (const char16_t c : text)
            Put(c);
    }
    // Decimal digits, at least width of them.
    void PutNumber(int64_t value, int width = 0)
    {
        char16_t digits[24];
        int length = 0;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
        // value does not fit the signed type.
        uint64_t rest = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
        // Digits come out lowest first and are put in reverse below; do-while gives zero its one
        // digit.
        do {
            digits[length++] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        if (negative)
            Put(u'-');
        for (int i = length; i < width; ++i)
            Put(u'0');
        while (length > 0)
            Put(digits[--length]);
    }
    void AppendTo(QString& text) const { text.append(reinterpret_cast<const QChar*>(FUnits), FLength); }

private:
    // The longest: three numbers of 20 digits with a sign, and the day word.
    char16_t FUnits[96];
    qsizetype FLength = 0;
};

void PutScaledSize(TShortText& text, int64_t bytes, int64_t unit, std::u16string_view unitName)
{
    const int64_t remainder = bytes % unit;
    text.PutNumber(bytes / unit);
    if (remainder != 0) {
        text.Put(RussianDecimalSeparator);
        // The remainder is at most unit - 1, so this is one digit from 0 to 9 and never carries:
        // 1536 bytes leave 512, and 5120 / 1024 gives 5. Below GiB, the product stays far from
        // overflow.
        text.PutNumber(remainder * 10 / unit);
    }
    text.Put(u' ');
    text.Put(unitName);
}

// Truncates toward zero; NaN and values beyond 64 bits (which have no text of their own) do
// not reach the conversion, whose result would be undefined.
int64_t WholeSeconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    // Just under 2^63 (about 9.223e18), so both ends, and infinities clamped to them, convert to
    // int64_t.
    constexpr double limit = 9.2e18;
    return int64_t(std::clamp(seconds, -limit, limit));
}

bool IsBeforeClosing(QChar next)
{
    // The blank in this set is what lets CompactSpaces shrink a run of blanks.
    static const QString closing = QStringLiteral("\r\n,.?\"':;)! ]}");
    return closing.contains(next);
}

bool SameIgnoringCase(QChar a, QChar b)
{
    return a == b || a.toUpper() == b.toUpper();
}

} // namespace

void AppendSizeText(QString& text, int64_t bytes)
{
    TShortText made;
    // The comparisons are strict, so a size equal to a unit stays in the smaller one: exactly 1
    // MiB gives "1024 кб".
    if (bytes > GiB)
        PutScaledSize(made, bytes, GiB, u"Гб");
    else if (bytes > MiB)
        PutScaledSize(made, bytes, MiB, u"Мб");
    else if (bytes > KiB)
        PutScaledSize(made, bytes, KiB, u"кб");
    else {
        made.PutNumber(bytes);
        made.Put(u" б");
    }
    made.AppendTo(text);
}

QString SizeToStr(int64_t bytes)
{
    QString text;
    text.reserve(24);
    AppendSizeText(text, bytes);
    return text;
}

void AppendSecondsText(QString& text, double seconds)
{
    TShortText made;
    int64_t s = WholeSeconds(seconds);
    // Each part is taken off before the next test, and a part that is not exceeded is left out:
    // 86460 s gives 1 day and 60 s, hence "1 дней, 1:00" without hours, while exactly 86400 s
    // gives "24:0:00".
    if (s > 86400) {
        made.PutNumber(s / 86400);
        made.Put(u" дней, ");
        s %= 86400;
    }
    if (s > 3600) {
        made.PutNumber(s / 3600);
        made.Put(u':');
        s %= 3600;
    }
    made.PutNumber(s / 60);
    made.Put(u':');
    // The seconds of a negative time keep their sign in front of the padding, as before.
    const int64_t rest = s % 60;
    if (rest < 0 && rest > -10) {
        made.Put(u'-');
        made.PutNumber(-rest, 1);
    } else {
        made.PutNumber(rest, 2);
    }
    made.AppendTo(text);
}

QString SecondsToStr(double seconds)
{
    QString text;
    text.reserve(16);
    AppendSecondsText(text, seconds);
    return text;
}

QString JoinStrings(const QStringList& list, QChar separator)
{
    QString text;
    for (const QString& item : list)
        text += item + separator;
    return text;
}

void SplitToStrings(QStringList& strings, const QString& s, QChar separator)
{
    strings.clear();
    qsizetype start = 0;
    // Each found separator closes the piece that began at start: "a;;b" gives "a" and "", and "b"
    // is not added because no separator follows it.
    for (qsizetype end = s.indexOf(separator); end >= 0; end = s.indexOf(separator, start)) {
        strings.append(s.mid(start, end - start));
        start = end + 1;
    }
}

QString QuoteField(const QString& s)
{
    const QChar quote = QLatin1Char('"');
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')) && !s.contains(quote))
        return s;
    QString inner = s;
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single: a"b
    // becomes "a""b".
    inner.replace(quote, QStringLiteral("\"\""));
    return quote + inner + quote;
}

QString UnquoteField(const QString& s)
{
    if (s.size() <= 3 || !s.startsWith(QLatin1Char('"')))
        return s;
    // The outer pair goes first, so that it cannot be taken for half of a doubled quote.
    QString inner = s.mid(1, s.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

bool StartsWithStr(const QString& subStr, const QString& s)
{
    return s.startsWith(subStr, Qt::CaseSensitive);
}

QString CompactSpaces(const QString& s)
{
    QString text;
    text.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool blank = s[i] == QLatin1Char(' ');
        // Looks at the next character of the source, not of the result: in "a  , b" the first
        // blank precedes a blank and the second a comma, so both go, giving "a, b".
        if (blank && (i + 1 == s.size() || IsBeforeClosing(s[i + 1])))
            continue;
        text += s[i];
    }
    return text;
}

int32_t LeadingInt(const QString& s, int32_t def)
{
    int64_t value = 0;
    qsizetype digits = 0;
    for (; digits < s.size() && s[digits] >= QLatin1Char('0') && s[digits] <= QLatin1Char('9'); ++digits) {
        value = value * 10 + (s[digits].unicode() - '0');
        // Testing after each digit keeps value small enough for the next multiplication, however
        // long the digit run; "2147483648" gives def.
        if (value > std::numeric_limits<int32_t>::max())
            return def;
    }
    return digits == 0 ? def : int32_t(value);
}

QString EnsureFirstChar(QChar ch, const QString& s)
{
    if (s.isEmpty() || s[0] == ch)
        return s;
    return ch + s;
}

QString PadLeftChar(const QString& s, QChar ch, int32_t width)
{
    return s.rightJustified(width, ch);
}

QString ReplaceInvalidFileChars(const QString& s, const QString& replacement)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    QString text;
    text.reserve(s.size());
    for (const QChar ch : s) {
        // Replacements go to a separate text, so their own characters are not examined again.
        if (invalid.contains(ch))
            text += replacement;
        else
            text += ch;
    }
    return text;
}

int32_t StringSimilarity(const QString& s1, const QString& s2, int32_t minRun, int32_t& rest)
{
    const qsizetype len1 = s1.size();
    const qsizetype len2 = s2.size();
    // Returns before rest is written, so the caller's value survives.
    if (std::abs(len1 - len2) >= 6)
        return 0;
    if (len1 == 0 || len2 == 0) {
        rest = 255;
        return 0;
    }
    // 0-based indexes; the last character of either text starts no run, but a text of one
    // character is still tried once.
    int64_t sum = 0;
    qsizetype i = 0;
    do {
        qsizetype j = 0;
        do {
            if (SameIgnoringCase(s1[i], s2[j])) {
                qsizetype run = 1;
                while (i + run < len1 && j + run < len2 && SameIgnoringCase(s1[i + run], s2[j + run]))
                    ++run;
                // Both indexes move to the last character of the run, even when it is too short to
                // count; the increments below then step past it. For "abcd" and "abcx" with minRun
                // 3, the run of 3 moves both to 2, sum becomes 3 and rest 1.
                i += run - 1;
                j += run - 1;
                if (run >= minRun)
                    sum += run;
            }
            ++j;
        } while (j < len2 - 1);
        ++i;
    } while (i < len1 - 1);
    rest = int32_t(std::min(len1, len2) - sum);
    return int32_t(sum);
}

int32_t MaxOfInts(std::span<const int32_t> values)
{
    // For an empty range max_element returns end(), which must not be dereferenced.
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

int32_t MinOfInts(std::span<const int32_t> values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

void ShuffleBuffer(void* items, int32_t count, int32_t itemSize)
{
    ShuffleBuffer(items, count, itemSize, *QRandomGenerator::global());
}

void ShuffleBuffer(void* items, int32_t count, int32_t itemSize, QRandomGenerator& random)
{
    // With fewer than two items there is nothing to swap, and a size of zero or less gives no
    // spare buffer.
    if (count < 2 || itemSize <= 0)
        return;
    auto* bytes = static_cast<char*>(items);
    std::vector<char> spare(static_cast<size_t>(itemSize));
    // The last position needs no draw, since one item is left for it. With 3 items, c = 0 draws
    // from 0 to 2 and c = 1 from 1 to 2.
    for (int32_t c = 0; c < count - 1; ++c) {
        // Drawn from c on: drawing from the start of the array makes some orders far likelier.
        const int32_t d = c + int32_t(random.bounded(quint32(count - c)));
        // Besides saving work, this keeps memcpy from copying an item onto itself, as its ranges
        // must not overlap.
        if (d == c)
            continue;
        char* a = bytes + qsizetype(c) * itemSize;
        char* b = bytes + qsizetype(d) * itemSize;
        // Items are swapped as raw bytes, so they must be of a trivially copyable type.
        std::memcpy(spare.data(), a, size_t(itemSize));
        std::memcpy(a, b, size_t(itemSize));
        std::memcpy(b, spare.data(), size_t(itemSize));
    }
}

QString CutText(const QString& s, int32_t leftCut, int32_t rightCut, bool doTrim)
{
    // Negative counts cut nothing. The right cut applies to what the left cut leaves: "abcdef"
    // with 2 and 1 gives "cdef", then "cde".
    QString text = s.mid(std::max(0, leftCut));
    text.chop(std::min<qsizetype>(std::max(0, rightCut), text.size()));
    return doTrim ? CompactSpaces(text).trimmed() : text;
}
