/*
 * Decides whether a catalogue item passes a filter, which is a list of frames that each test one
 * field. Adding or setting frames stores raw values; Refresh turns them into what matching needs,
 * so it must run after such edits and before Calculate or CalculateOR, while Assign runs it
 * itself. Calculate wants every frame to match and CalculateOR at least one, and within a text
 * frame one matching line is enough. Time spent in regular expressions adds up over items until
 * the next Refresh, and exceeding the budget raises an error that stops the selection.
 */
#include "browse/KXFilters.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXFieldCompare.h"
#include "util/BroxTextUtils.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"
#include "util/KXRegExp.h"

namespace {

// Characters outside this set count as part of a word. A hyphen is one of them, so "cat" is not a
// whole word in "cat-dog".
bool IsWordSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'\r': case u'\n': case u',': case u'.': case u'?': case u'"': case u'\'': case u':':
    case u';': case u'(': case u')': case u'!': case u' ': case u'[': case u']': case u'{': case u'}':
        return true;
    default:
        return false;
    }
}

// The words of a line: parts between spaces and control characters, a part in double quotes
// being one word without its quotes.
QStringList SplitWords(const QString& line)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (line[i].unicode() <= u' ') {
            ++i;
            continue;
        }
        QString word;
        // A quote opens a phrase only at the start of a word, and a missing closing quote takes
        // the rest of the line. The line red "big cat" "" x gives three words: red, big cat and x.
        if (line[i] == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            word = line.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const qsizetype start = i;
            while (i < n && line[i].unicode() > u' ')
                ++i;
            word = line.mid(start, i - start);
        }
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// Every word's first occurrence in text must stand between separators (or the text's ends).
bool WholeWordsMatch(QStringView text, const QString& line)
{
    const QStringList words = SplitWords(line);
    if (words.isEmpty())
        return false;
    for (const QString& word : words) {
        if (word.size() > text.size())
            return false;
        // Later occurrences are not tried: for "cat" in "concat cat" the hit at position 3 follows
        // an "n", so the result is false. The words may stand in the text in any order.
        const qsizetype at = text.indexOf(word);
        if (at < 0)
            return false;
        if (at > 0 && !IsWordSeparator(text[at - 1]))
            return false;
        const qsizetype after = at + word.size();
        if (after < text.size() && !IsWordSeparator(text[after]))
            return false;
    }
    return true;
}

// Expects text and line in the same case, which RefreshFrame and MatchStringFrame see to. An empty
// line matches nothing under fmoContains and fmoWholeWords, any non-empty text under fmoBegins,
// and blank text under fmoEquals.
bool LineMatches(const TFilterFrameRecS& frame, int index, QStringView text)
{
    const QString& line = frame.StringValues[index];
    switch (frame.Mode) {
    case fmoContains: return !line.isEmpty() && text.contains(line);
    case fmoBegins: return text.startsWith(line, Qt::CaseSensitive);
    case fmoSimilar: {
        int32_t rest = 0;
        return StringSimilarity(text.toString(), line, 3, rest) > 4;
    }
    case fmoEquals: return text.trimmed() == line.trimmed();
    case fmoRegExp: {
        const auto& expression = frame.Expressions[size_t(index)];
        // The entry is null when the pattern did not compile; such a line matches nothing.
        return expression && expression->Matches(text);
    }
    case fmoWholeWords: return WholeWordsMatch(text, line);
    default: return true;
    }
}

// Prepares one frame; a pattern that does not compile leaves its line without an expression
// and raises once the frame is ready otherwise.
void RefreshFrame(TFilterFrameRecS& frame, const QString& filterName)
{
    // Codes from fkxNull up have no field to look up. They get fdtEnum, for which MatchFrame makes
    // no comparison.
    frame.DataType = frame.Field < fkxNull ? FieldDataType(frame.Field) : fdtEnum;
    frame.Expressions.clear();
    frame.StringValues = FilterValueLines(frame.StringValue);
    if (frame.Mode != fmoRegExp) {
        // Folding the lines once here leaves only the item's text to fold during a pass. Patterns
        // are left alone, since upper case would change their meaning: \d would become \D.
        if (!frame.CaseSens)
            for (QString& line : frame.StringValues)
                line = UpperCased(line);
        return;
    }
    const unsigned options = TKXRegExp::roMultiLine | (frame.CaseSens ? 0u : unsigned(TKXRegExp::roCaseless));
    QString error;
    for (const QString& line : std::as_const(frame.StringValues)) {
        try {
            frame.Expressions.push_back(std::make_shared<const TKXRegExp>(line, options));
        } catch (const EKXError& e) {
            // The empty entry keeps Expressions and StringValues at the same indexes, on which
            // LineMatches relies.
            frame.Expressions.push_back(nullptr);
            if (error.isEmpty())
                error = e.Message();
        }
    }
    if (!error.isEmpty())
        throw EKXError(QStringLiteral("Фильтр \"%1\": %2").arg(filterName, error));
}

// Leaves the derived members of the target as they were, so after SetItem they still describe the
// old values until Refresh.
void CopyStoredFields(const TFilterFrameRecS& from, TFilterFrameRecS& to)
{
    to.Field = from.Field;
    to.StringValue = from.StringValue;
    to.MaxValue = from.MaxValue;
    to.MinValue = from.MinValue;
    to.StartDate = from.StartDate;
    to.EndDate = from.EndDate;
    to.Mode = from.Mode;
    to.Revers = from.Revers;
    to.CaseSens = from.CaseSens;
}

} // namespace

// CR, LF and CR LF each end a line. Inner empty lines are kept, but a final break adds none:
// "a\r\n\r\nb\n" gives "a", "" and "b". Empty text gives no lines, which a text frame takes as no
// condition.
QStringList FilterValueLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

// --- TKXFilter ---

TKXFilter::~TKXFilter() = default;

TFilterFrameRec TKXFilter::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItem[size_t(index)].get() : nullptr;
}

void TKXFilter::SetItem(int index, const TFilterFrameRecS& value)
{
    if (index >= 0 && index < Count())
        CopyStoredFields(value, *FItem[size_t(index)]);
}

// The frame is owned by the filter, and the returned pointer holds until the frame is deleted or
// the filter cleared. It is not ready for matching before Refresh.
TFilterFrameRec TKXFilter::AddFrame(TFields field, const QString& stringValue, int32_t maxValue, int32_t minValue,
                                    double startDate, double endDate, uint8_t mode, bool caseSens, bool revers)
{
    auto frame = std::make_unique<TFilterFrameRecS>();
    frame->Field = field;
    frame->StringValue = stringValue;
    frame->MaxValue = maxValue;
    frame->MinValue = minValue;
    frame->StartDate = startDate;
    frame->EndDate = endDate;
    frame->Mode = mode;
    frame->CaseSens = caseSens;
    frame->Revers = revers;
    FItem.push_back(std::move(frame));
    return FItem.back().get();
}

TFilterFrameRec TKXFilter::AddFrame(const TFilterFrameRecS& value)
{
    return AddFrame(value.Field, value.StringValue, value.MaxValue, value.MinValue, value.StartDate, value.EndDate,
                    value.Mode, value.CaseSens, value.Revers);
}

void TKXFilter::Assign(const TKXFilter& source)
{
    // Clearing first would delete the very frames to be copied.
    if (&source == this)
        return Refresh();
    Clear();
    for (const auto& frame : source.FItem)
        AddFrame(*frame);
    Refresh();
}

void TKXFilter::Clear()
{
    FItem.clear();
}

void TKXFilter::Del(int index)
{
    if (index >= 0 && index < Count())
        FItem.erase(FItem.begin() + index);
}

void TKXFilter::Del(TFilterFrameRec frame)
{
    // A frame that is not in this filter gives -1, which the other Del ignores.
    Del(IndexOfFrame(frame));
}

int TKXFilter::IndexOfFrame(TFilterFrameRec frame) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItem[size_t(i)].get() == frame)
            return i;
    return -1;
}

void TKXFilter::Refresh()
{
    // One moment is fixed for the whole pass, so "within days" frames measure all items against
    // the same time.
    FNowTime = NowDateTime();
    // Each refresh grants the full expression budget again. Relaxed order is enough for a plain
    // running total.
    FRegExpSpentNs.store(0, std::memory_order_relaxed);
    QString error;
    for (const auto& frame : FItem) {
        try {
            RefreshFrame(*frame, FName);
        } catch (const EKXError& e) {
            if (error.isEmpty())
                error = e.Message();
        }
    }
    if (!error.isEmpty())
        throw EKXError(error);
}

bool TKXFilter::MatchFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const
{
    bool result = true;
    switch (frame.DataType) {
    case fdtString: result = MatchStringFrame(db, id, frame); break;
    case fdtInt: result = MatchIntFrame(db, id, frame); break;
    case fdtDate: result = MatchDateFrame(db, id, frame); break;
    default: break;
    }
    // The reversal comes after the test, so a frame whose type has no test here passes normally
    // and fails when reversed.
    return frame.Revers ? !result : result;
}

bool TKXFilter::MatchStringFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const
{
    // TKXFilterStr comes here without looking at the data type, so the field code is checked
    // before the text is asked for.
    if (frame.StringValues.isEmpty() || frame.Field >= fkxNull)
        return true;
    // A pass over a large catalogue reads every item: the text is read where it stands and
    // put into upper case in buffers this thread keeps, so no item costs an allocation.
    thread_local QString fieldText;
    // A second buffer is needed because the text may still lie in fieldText while its upper-case
    // form is being written.
    thread_local QString upperText;
    QStringView text = db.FieldAsView(frame.Field, id, fieldText);
    if (!frame.CaseSens)
        text = UpperCasedInto(text, upperText);
    if (frame.Mode == fmoRegExp)
        return MatchRegExpLines(frame, text);
    for (int i = 0; i < frame.StringValues.size(); ++i)
        if (LineMatches(frame, i, text))
            return true;
    return false;
}

bool TKXFilter::MatchRegExpLines(const TFilterFrameRecS& frame, QStringView text) const
{
    using Clock = std::chrono::steady_clock;
    const int64_t budget = FRegExpBudget.count();
    for (int i = 0; i < frame.StringValues.size(); ++i) {
        // Earlier items may have used up the budget already; then no further expression is
        // started.
        if (FRegExpSpentNs.load(std::memory_order_relaxed) > budget)
            FailOverBudget(frame.StringValues[i]);
        const Clock::time_point start = Clock::now();
        const bool matched = LineMatches(frame, i, text);
        const int64_t spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        // fetch_add returns the total before the addition, so spent is added once more for the
        // test. With a budget of 2 s and 1.9 s used, a match of 0.2 s raises even if it succeeded.
        // A running match is not interrupted; the overrun shows when it returns.
        if (FRegExpSpentNs.fetch_add(spent, std::memory_order_relaxed) + spent > budget)
            FailOverBudget(frame.StringValues[i]);
        if (matched)
            return true;
    }
    return false;
}

void TKXFilter::FailOverBudget(const QString& pattern) const
{
    throw EKXError(QStringLiteral("Фильтр \"%1\": регулярное выражение \"%2\" проверяется дольше %3 с; отбор остановлен")
                       .arg(FName, pattern)
                       .arg(double(FRegExpBudget.count()) / 1e9, 0, 'g', 3));
}

bool TKXFilter::MatchIntFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const
{
    if (frame.Mode != fmoIntRange && frame.Mode != fmoIntAtLeast)
        return true;
    const int32_t v = db.RatedIntValue(frame.Field, id);
    // Both ends of the range belong to it. The "at least" mode takes its lower limit from
    // MaxValue: with 5 there, 5 passes and 4 does not.
    return frame.Mode == fmoIntRange ? frame.MinValue <= v && v <= frame.MaxValue : v >= frame.MaxValue;
}

bool TKXFilter::MatchDateFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const
{
    // Read on demand, so a mode without a date test never asks the catalogue for the value.
    const auto value = [&] { return db.DadaTimeValue(frame.Field, id); };
    switch (frame.Mode) {
    case fmoDateRange: return frame.StartDate <= value() && value() <= frame.EndDate;
    case fmoDateAfter: return value() >= frame.StartDate;
    // StartDate holds a number of days here, not a date. With 7 and a current time of 45000.5 the
    // limit is 44993.5, so the time of day counts.
    case fmoDateWithinDays: return value() >= FNowTime - frame.StartDate;
    default: return true;
    }
}

// A hidden item fails before any frame is looked at, so a reversed frame cannot bring it back.
// Without frames every visible item passes.
bool TKXFilter::Calculate(const TKXDataBase& db, TDBFieldID id) const
{
    if (!db.ItemVisible(id))
        return false;
    for (const auto& frame : FItem)
        if (!MatchFrame(db, id, *frame))
            return false;
    return true;
}

// Without frames no item passes, unlike in Calculate.
bool TKXFilter::CalculateOR(const TKXDataBase& db, TDBFieldID id) const
{
    if (!db.ItemVisible(id))
        return false;
    for (const auto& frame : FItem)
        if (MatchFrame(db, id, *frame))
            return true;
    return false;
}

// --- TKXFilterStr ---

TFilterFrameRec TKXFilterStr::AddFrame(TFields field, const QString& stringValue, uint8_t mode, bool caseSens,
                                       bool revers)
{
    return TKXFilter::AddFrame(field, stringValue, 0, 0, 0, 0, mode, caseSens, revers);
}

// Compares each frame as text whatever the type of its field, so number and date fields are
// matched by their text form.
bool TKXFilterStr::MatchFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const
{
    return MatchStringFrame(db, id, frame);
}
