/*
 * Turns lines of text into find/replace pairs and back, and runs a text through transliteration, a
 * letter-case function and those pairs. AddString trims a line and gives it to one of three
 * splitters: a line that opens with a quote goes to SplitEscaped and, if that fails, to
 * SplitQuoted, while other lines go to SplitPlain. LineOf goes the opposite way and also supplies
 * the pair's text for the error raised in GetProcessedString. Each pair works on the result of the
 * one before it, so their order in the list matters.
 */
#include "util/KXStringProcessor.h"

#include "util/KXError.h"
#include "util/KXTextGrowth.h"
#include "util/Vardo_String.h"

namespace {

// Blanks and control characters off both ends.
QString TrimControls(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    // When the text is nothing but blanks, begin reaches end here, the second loop does not run
    // and the result is empty.
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

bool IsQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The written form of a quoted find text: q, the text with every q doubled, q, blanks, "=".
// Nothing else is read by it, so older lines fall through to the rule below.
bool SplitEscaped(const QString& line, QString& find, QString& replacement)
{
    // The line must not be empty; AddString has checked that.
    const QChar quote = line[0];
    QString text;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] != quote) {
            text += line[i];
            continue;
        }
        // In 'it''s' = 'x' the quotes at 3 and 4 give one quote and the loop goes on at 5; the
        // quote at 6 is followed by a blank, so it closes the text.
        if (i + 1 < line.size() && line[i + 1] == quote) {
            text += quote;
            ++i;
            continue;
        }
        qsizetype at = i + 1;
        while (at < line.size() && line[at].unicode() <= 0x20)
            ++at;
        // Both outputs are still untouched when this fails, so SplitQuoted starts afresh.
        if (at >= line.size() || line[at] != u'=')
            return false;
        find = text;
        replacement = TrimControls(line.mid(at + 1));
        return true;
    }
    return false;
}

// A quoted find text as lines were written before quotes were doubled: the line splits at the
// first "=" met outside the quotes; the find text lies between the opening quote and the last
// quote before that "=".
bool SplitQuoted(const QString& line, QString& find, QString& replacement)
{
    const QChar quote = line[0];
    bool outside = true;
    // The opening quote turns outside off at once, so an "=" counts only after a second quote and
    // lastQuote is then at least 1. For 'a'b'c' = x it is 6, and the find text is the five
    // characters a'b'c.
    qsizetype lastQuote = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == quote) {
            outside = !outside;
            lastQuote = i;
        } else if (outside && line[i] == u'=') {
            find = line.mid(1, lastQuote - 1);
            replacement = TrimControls(line.mid(i + 1));
            return true;
        }
    }
    return false;
}

bool SplitPlain(const QString& line, QString& find, QString& replacement)
{
    // Only the first "=" splits: a=b=c finds a and puts b=c in its place.
    const qsizetype at = line.indexOf(u'=');
    if (at < 0)
        return false;
    find = TrimControls(line.left(at));
    replacement = TrimControls(line.mid(at + 1));
    return true;
}

QString Unquoted(const QString& text)
{
    // A lone quote is both first and last character; the size test keeps it as it is.
    if (text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

// The text form of a pair; a quote inside the find text is doubled, so the line reads back
// to the same pair whatever the texts hold.
QString LineOf(const TFindReplaceListItem& item)
{
    // The kind of quote carries CaseSens. Only that kind is doubled, and only in the find text:
    // the replacement is read back by stripping one outer pair, so quotes inside it stand as they
    // are.
    const QChar q = item.CaseSens ? u'\'' : u'"';
    QString find = item.FStr;
    find.replace(q, QString(2, q));
    return q + find + q + QStringLiteral(" = ") + q + item.RStr + q;
}

uint8_t CaseMode(TStringProcessorFnc fnc)
{
    switch (fnc) {
    case spfNull: return ccUnchanged;
    case spfUpCase: return ccUpper;
    case spfLoCase: return ccLower;
    case spfUpFirst: return ccFirstUpper;
    case spfUpAllFirst: return ccEveryWord;
    case spfSmartCase: return ccSmart;
    }
    // Reached by a number cast to the enumeration that matches none of its values.
    throw EKXError(QStringLiteral("Недопустимя функция обработки строк (TStringProcessor.SetStringProcessorFnc)"));
}

} // namespace

bool TFindReplaceList::AddString(const QString& s)
{
    const QString line = TrimControls(s);
    if (line.isEmpty())
        return false;
    TFindReplaceListItem item;
    QString replacement;
    if (IsQuote(line[0])) {
        // The order matters: SplitQuoted would also accept 'it''s' = 'x', but would leave the find
        // text as it''s.
        if (!SplitEscaped(line, item.FStr, replacement) && !SplitQuoted(line, item.FStr, replacement))
            return false;
        item.CaseSens = line[0] == u'\'';
    } else if (!SplitPlain(line, item.FStr, replacement)) {
        return false;
    }
    // Besides matching everywhere, an empty text would keep the counting loop of
    // ReplaceWithinLimit from advancing.
    if (item.FStr.isEmpty())
        return false;
    item.RStr = Unquoted(replacement);
    FItems.push_back(std::move(item));
    return true;
}

// The result is an index into strings, not into the list: for "a=b", "", "c=d" it is 1, and the
// list holds two pairs.
int TFindReplaceList::SetItems(const QStringList& strings)
{
    Clear();
    int firstFailed = -1;
    for (qsizetype i = 0; i < strings.size(); ++i)
        if (!AddString(strings[i]) && firstFailed < 0)
            firstFailed = int(i);
    return firstFailed;
}

void TFindReplaceList::GetItems(QStringList& strings) const
{
    strings.clear();
    strings.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        strings << GetStrItem(i);
}

QString TFindReplaceList::GetStrItem(int index) const
{
    // Items checks the index with at(), so a bad one raises std::out_of_range here, not the
    // EKXError of Delete.
    return LineOf(Items(index));
}

void TFindReplaceList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Index %1 out of Bounds").arg(index));
    FItems.erase(FItems.begin() + index);
}

const QStringList& StringProcessorFncNames()
{
    // A name's position is the ordinal of its TStringProcessorFnc value, so a new function needs
    // its entry at the same place here and a case in CaseMode.
    static const QStringList names{
        QStringLiteral("Без изменений"),
        QStringLiteral("ВСЕ ЗАГЛАВНЫЕ"),
        QStringLiteral("все прописные"),
        QStringLiteral("Первая буква заглавная"),
        QStringLiteral("Первая Буква Каждого Слова Заглавная"),
        QStringLiteral("Преобразование регистра в зависимости от строки"),
    };
    return names;
}

TStringProcessor::TStringProcessor()
{
    // Gives FStrFunction something to call; an empty std::function would throw in
    // GetProcessedString.
    SetStrFunction(spfNull);
}

void TStringProcessor::SetStrFunction(TStringProcessorFnc value)
{
    // Looked up before either member changes, so a refused value leaves both as they were.
    const uint8_t mode = CaseMode(value);
    UsedFnc = value;
    FStrFunction = [mode](const QString& s) { return ChangeCase(s, mode); };
}

QString TStringProcessor::GetProcessedString(const QString& s) const
{
    // Transliteration comes first so that the case function sees the Latin text: ж becomes zh and
    // then ZH, where the other order would give Zh.
    QString result = FStrFunction(FDoTransliteration ? TranslitToLatin(s) : s);
    // One limit, taken from the text as it came in, holds for all pairs, so a chain of them cannot
    // raise it step by step.
    const qsizetype limit = TextGrowthLimit(s.size());
    for (int i = 0; i < FFRList.Count(); ++i) {
        const TFindReplaceListItem& pair = FFRList.Items(i);
        if (!ReplaceWithinLimit(result, pair.FStr, pair.RStr, pair.CaseSens ? Qt::CaseSensitive : Qt::CaseInsensitive,
                                limit))
            throw EKXError(QStringLiteral("Замена %1 (%2): %3").arg(i + 1).arg(LineOf(pair), TextGrowthMessage(limit)));
    }
    return result;
}
