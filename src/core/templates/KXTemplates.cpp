/*
 * Turns template text into a flat list of steps once and renders those steps against a field
 * source as often as needed. TCompiler fills FOps and FTexts; Render walks them and decides from
 * the field values which sections and alternatives survive. Describe uses the same path but
 * compiles each reference to constant text, so a template can be shown without data.
 * FormatTemplate adds a per-thread cache of compiled templates, and the functions at the end
 * handle simpler number marks and file names.
 */
#include "templates/KXTemplates.h"

#include "util/BroxTextUtils.h"
#include "util/KXError.h"

#include <array>
#include <memory>

namespace {

const QDateTime DescribeSampleDate(QDate(1983, 12, 9), QTime(22, 15, 20));

// Accepts ASCII digits only; the fallback lets callers tell "no digit" from 0 or choose their own
// default.
int DigitOr(QChar c, int fallback)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - u'0' : fallback;
}

// The first character (a whole surrogate pair) of text, upper-cased.
QString FirstUpper(const QString& text)
{
    if (text.isEmpty())
        return text;
    const qsizetype n = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(n).toUpper();
}

QString PadNonEmpty(const QString& v, QChar pad, int width)
{
    // An empty value stays empty instead of becoming all padding, because Render drops a section
    // by the emptiness of its reference. "7" padded with "0" to width 2 gives "07".
    return v.isEmpty() || v.size() >= width ? v : PadLeftChar(v, pad, width);
}

// Copy (v, from, count) with the 1-based rules of stored templates.
QString CutText(const QString& v, int from, int width)
{
    // Here width is the last position, not a length: from 3 and width 5 give three characters, the
    // third to the fifth. A start beyond the last position gives nothing.
    const int count = width - from + 1;
    if (count <= 0)
        return QString();
    return v.mid(std::max(from, 1) - 1, count);
}

} // namespace

// One left-to-right scan of the text into steps. Every position the scan reaches depends on the
// text alone, never on field values; what does depend on them (sections, alternatives) becomes
// a step that the renderer decides.
class TKXTemplate::TCompiler
{
public:
    // T refers to the target's own FText and L is measured here, so the text must be set before
    // the compiler is constructed and must not change while it runs.
    TCompiler(TKXTemplate& target, bool describe)
        : R(target), T(target.FText), L(target.FText.size()), Describing(describe)
    {
    }

    void Run()
    {
        while (I < L)
            Step();
    }

private:
    int AddText(const QString& s)
    {
        R.FTexts.push_back(s);
        return int(R.FTexts.size()) - 1;
    }

    void Literal(const QString& s)
    {
        // Neighbouring literals merge into one step. Extending the stored text is possible because
        // each AddText entry belongs to a single step.
        if (!R.FOps.empty() && R.FOps.back().Kind == okText) {
            R.FTexts[size_t(R.FOps.back().Text)] += s;
            return;
        }
        TOp op{okText};
        op.Text = AddText(s);
        R.FOps.push_back(op);
    }

    // Constant text that Render treats like a field reference: it sets lastEmpty and ends the
    // fresh state. So "%%" counts as a non-empty reference that keeps its section, while "$$" is a
    // mere literal and has no say.
    void ConstRef(const QString& s)
    {
        TOp op{okConstRef};
        op.Text = AddText(s);
        R.FOps.push_back(op);
    }

    void Push(TOpKind kind) { R.FOps.push_back(TOp{kind}); }

    // The field of a reference character; false (with the error step or, when describing a
    // "%" reference, an empty text) when the character names none.
    bool Field(QChar c, TFields& field, bool emptyWhenDescribing)
    {
        try {
            field = TemplateCharToField(c);
            return true;
        } catch (const EKXError& error) {
            if (Describing && emptyWhenDescribing) {
                ConstRef(QString());
            } else {
                // The error is stored as a step rather than raised, so compiling succeeds and
                // Render raises it only on reaching the step. Behind an alternative that has
                // already been decided it stays silent.
                TOp op{okBadChar};
                op.Text = AddText(error.Message());
                R.FOps.push_back(op);
            }
            return false;
        }
    }

    void Reference(TOp op, const QString& description)
    {
        if (Describing) {
            ConstRef(description);
            return;
        }
        op.Kind = okRef;
        R.FOps.push_back(op);
    }

    void Step()
    {
        switch (T.at(I).unicode()) {
        case u'%': Percent(); return;
        case u'&': Ampersand(); return;
        case u'$': Dollar(); return;
        case u':':
            // When compiling for output only the first colon is consumed and the second is read
            // again: "a::b" becomes the text "a:", a section end and "b". When describing, both
            // are consumed.
            if (I + 1 < L && T.at(I + 1) == u':') {
                Literal(QStringLiteral(":"));
                I += Describing ? 2 : 1;
            } else {
                Push(okSectionEnd);
                I += 1;
            }
            return;
        case u'|':
            // Only the first bar of a pair is consumed, so the second is read again: "a||b" gives
            // the text "a|", an alternative mark and "b".
            if (I + 1 < L && T.at(I + 1) == u'|')
                Literal(QStringLiteral("|"));
            else
                Push(okAlternative);
            I += 1;
            return;
        default:
            Literal(T.at(I));
            I += 1;
            return;
        }
    }

    void Percent()
    {
        if (I + 1 >= L) {
            ConstRef(QString());
            I = L;
            return;
        }
        const QChar next = T.at(I + 1);
        if (next == u'%') {
            ConstRef(QStringLiteral("%"));
            I += 2;
            return;
        }
        if (next == u'(') {
            Padded();
            return;
        }
        I += 2;
        TOp op{okRef, rkPlain};
        if (Field(next, op.Field, true))
            Reference(op, FieldCaption(op.Field));
    }

    void Padded()
    {
        if (I + 6 >= L) { // fewer than five characters after "%("
            ConstRef(QString());
            I += 2;
            return;
        }
        // The layout is fixed: pad character, separator, one width digit, one character that is
        // not examined, then the field character. "%(0,2)" before a field character pads to width
        // 2 with "0". A width that is no digit counts as 0, and a single digit always fits int8_t.
        const QChar pad = T.at(I + 2);
        const QChar separator = T.at(I + 3);
        const int width = DigitOr(T.at(I + 4), 0);
        const QChar c = T.at(I + 6);
        I += 7;
        TOp op{okRef};
        if (!Field(c, op.Field, true))
            return;
        op.Pad = pad.unicode();
        op.Width = int8_t(width);
        const QString caption = FieldCaption(op.Field);
        switch (separator.unicode()) {
        case u',':
            op.Ref = rkPadded;
            Reference(op, PadNonEmpty(caption, pad, width));
            return;
        case u'.':
            op.Ref = rkNumber;
            Reference(op, QStringLiteral("\"%1\" как число (%2 ведущих %3)").arg(caption).arg(width).arg(pad));
            return;
        case u':':
            op.Ref = rkCut;
            // In the cut form the pad position holds the first character's number, so "%(3:5)"
            // takes characters 3 to 5; anything but a digit there means 1.
            op.From = int8_t(DigitOr(pad, 1));
            Reference(op, QStringLiteral("\"Символы с %1 по %2 поля %3\"").arg(op.From).arg(width).arg(caption));
            return;
        default: // no defined text: the reference gives nothing
            ConstRef(Describing ? caption : QString());
            return;
        }
    }

    void Ampersand()
    {
        if (I + 1 >= L) {
            ConstRef(QString());
            I = L;
            return;
        }
        const QChar next = T.at(I + 1);
        I += 2;
        if (next == u'&') {
            ConstRef(Describing ? QStringLiteral("[&]") : QStringLiteral("&"));
            return;
        }
        TOp op{okRef, rkFirstUpper};
        // Unlike the "%" forms, an unknown character here becomes an error step even when
        // describing, so Describe raises for it.
        if (!Field(next, op.Field, false))
            return;
        const QString caption = FieldCaption(op.Field);
        Reference(op, u'[' + FirstUpper(caption) + u']' + caption.mid(FirstUpper(caption).size()));
    }

    void Dollar()
    {
        if (I + 1 >= L) {
            I += 1;
            return;
        }
        const QChar next = T.at(I + 1);
        if (next == u'$') {
            Literal(QStringLiteral("$"));
            I += 2;
            return;
        }
        if (next != u'(') {
            I += 1;
            return;
        }
        const qsizetype close = T.indexOf(u')', I + 2);
        // The first ")" ends the format, so a format cannot contain one. For "$(yyyy)" with
        // nothing after it, the scan resumes at the ")" and outputs it as text.
        if (close < 0 || close >= L - 1) {
            I = L - 1; // no field character after it: go on with the last character
            return;
        }
        const QString format = T.mid(I + 2, close - I - 2);
        const QChar c = T.at(close + 1);
        I = close + 2;
        TOp op{okRef, rkDate};
        if (!Field(c, op.Field, false))
            return;
        op.Text = AddText(format);
        // The two-argument arg() substitutes both values in one pass, so a "%2" inside a caption
        // is not replaced by mistake.
        Reference(op, QStringLiteral("%1 в формате \"%2\"")
                          .arg(FieldCaption(op.Field), FormatDateTime(format, DateTimeFromQt(DescribeSampleDate))));
    }

    TKXTemplate& R;
    const QString& T;
    const qsizetype L;
    const bool Describing;
    qsizetype I = 0;
};

TKXTemplate::TKXTemplate(const QString& text)
    : FText(text)
{
    TCompiler(*this, false).Run();
}

QString TKXTemplate::Describe(const QString& text)
{
    TKXTemplate described;
    described.FText = text;
    TCompiler(described, true).Run();
    // Only satisfies Render's signature: a describing compile leaves no okRef steps, so neither
    // method is called.
    struct TNoFields : TKXTemplateFieldSource
    {
        QString FieldText(TFields, TDBFieldID) const override { return QString(); }
        double DateValue(TFields, TDBFieldID) const override { return 0; }
    } none;
    return described.Render(none, nullptr, tmSections);
}

QString TKXTemplate::Value(const TOp& op, const TKXTemplateFieldSource& source, TDBFieldID id,
                           TKXTemplateMode mode) const
{
    const bool html = mode == tmWOSectionHTML;
    auto escaped = [html](const QString& v) { return html ? v.toHtmlEscaped() : v; };
    switch (op.Ref) {
    case rkPlain:
        return escaped(source.FieldText(op.Field, id));
    case rkFirstUpper:
        return escaped(FirstUpper(source.FieldText(op.Field, id)));
    case rkPadded:
        return escaped(PadNonEmpty(source.FieldText(op.Field, id), QChar(op.Pad), op.Width));
    case rkNumber: {
        QString v = source.FieldText(op.Field, id);
        if (!v.isEmpty() && DigitOr(v.at(0), -1) >= 0) {
            // Going through an integer removes leading zeros before padding: "007" with pad "0"
            // and width 2 becomes "07". A value that does not start with a digit is padded as it
            // is.
            const int32_t number = LeadingInt(v, -1);
            if (number >= 0) // digits beyond 32 bits stay as they are
                v = QString::number(number);
        }
        return PadNonEmpty(v, QChar(op.Pad), op.Width);
    }
    case rkCut:
        // Cutting comes before escaping, so positions count the field's own characters and no HTML
        // entity is split.
        return escaped(CutText(source.FieldText(op.Field, id), op.From, op.Width));
    case rkDate:
        if (FieldDataType(op.Field) == fdtDate)
            return FormatDateTime(FTexts[size_t(op.Text)], source.DateValue(op.Field, id));
        return escaped(source.FieldText(op.Field, id)); // not a date: its plain text
    }
    return QString();
}

QString TKXTemplate::Render(const TKXTemplateFieldSource& source, TDBFieldID id, TKXTemplateMode mode) const
{
    // Out, Pend and Cur always follow each other in that order, so one buffer holds all three:
    // Out is [0, outEnd), Pend [outEnd, curStart), Cur [curStart, end). Writing Out + Pend + Cur
    // only moves a mark, and dropping a part cuts the buffer.
    const bool sections = mode == tmSections;
    QString buffer;
    buffer.reserve(64);
    qsizetype outEnd = 0, curStart = 0;
    // lastEmpty tells whether the latest reference gave nothing, prevEmpty is its value at the
    // last section end, and fresh means no reference has come since that end. As prevEmpty starts
    // true, a leading section of text alone is dropped. Outside tmSections lastEmpty stays false.
    bool lastEmpty = false, prevEmpty = true, fresh = true;
    for (const TOp& op : FOps) {
        switch (op.Kind) {
        case okText:
            buffer += FTexts[size_t(op.Text)];
            break;
        case okRef:
        case okConstRef: {
            const qsizetype before = buffer.size();
            // Plain references are appended straight to the buffer without a temporary string;
            // HTML mode goes through Value because the text needs escaping.
            if (op.Kind == okRef && op.Ref == rkPlain && mode != tmWOSectionHTML)
                source.AppendFieldText(op.Field, id, buffer);
            else if (op.Kind == okRef)
                buffer += Value(op, source, id, mode);
            else
                buffer += FTexts[size_t(op.Text)];
            lastEmpty = sections && buffer.size() == before;
            fresh = false;
            break;
        }
        case okSectionEnd:
            // A section of text alone works as a separator between its neighbours. Take reference
            // A, ":, :" and reference B: with both filled the result is "A, B". If A is empty, the
            // ", " is dropped at once; if B is empty, it waits in Pend and is cut at the end,
            // leaving "A".
            if (fresh) {
                if (prevEmpty)
                    buffer.truncate(curStart); // Cur is dropped; otherwise it joins Pend
            } else if (lastEmpty) {
                buffer.truncate(outEnd); // the section vanishes, and the text kept for it
            } else {
                outEnd = buffer.size();
            }
            curStart = buffer.size();
            prevEmpty = lastEmpty;
            fresh = true;
            break;
        case okAlternative:
            // Rendering stops at the bar once a section has been kept, or once the current one has
            // text and its last reference was not empty. With a reference on each side, a filled
            // first one wins and an empty one lets the second follow. The goto leaves both the
            // switch and the loop.
            if (outEnd > 0 || (buffer.size() > curStart && !lastEmpty))
                goto decided;
            break;
        case okBadChar:
            throw EKXError(FTexts[size_t(op.Text)]);
        }
    }
decided:
    // lastEmpty is not reset at a section end, so closing text without a reference of its own
    // disappears together with an empty reference before it.
    if (lastEmpty)
        buffer.truncate(outEnd);
    return buffer;
}

QString FormatTemplate(const TKXTemplateFieldSource& source, const QString& text, TDBFieldID id,
                       TKXTemplateMode mode)
{
    // A handful of recently used templates per thread: the lists and sorts that call with
    // text use one or two at a time.
    constexpr size_t CacheSize = 8;
    thread_local std::array<std::shared_ptr<const TKXTemplate>, CacheSize> cache;
    thread_local size_t next = 0;
    for (const auto& entry : cache)
        if (entry && entry->Text() == text)
            return entry->Render(source, id, mode);
    auto compiled = std::make_shared<const TKXTemplate>(text);
    // Slots are overwritten in turn, and a hit does not renew an entry. A text with an unknown
    // field character is cached as well, since it is Render that raises.
    cache[next] = compiled;
    next = (next + 1) % CacheSize;
    return compiled->Render(source, id, mode);
}

// "/#" gives the number, "/@" the last number and "//" a slash; a slash before any other character
// vanishes with it, as does one at the end. zeroCount is one less than the width: with number 3,
// last 12 and zeroCount 1, "/# - /@" gives "03 - 12".
QString ExpandNumberMarks(const QString& text, int32_t number, int32_t last, int32_t zeroCount)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'/') {
            out += c;
            continue;
        }
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        ++i; // the follower goes with the "/"
        if (next == u'#')
            out += PadLeftChar(QString::number(number), u'0', zeroCount + 1);
        else if (next == u'@')
            out += PadLeftChar(QString::number(last), u'0', zeroCount + 1);
        else if (next == u'/')
            out += u'/';
    }
    return out;
}

// The length of a run of "#" is the minimum width, and "%" takes the next character literally
// unless it is "l" or "L", which inserts the label. With label "Disc" and number 3, "%l ##" gives
// "Disc 03" and "%##" gives "#3". A lone "%" at the end is kept.
QString FormatNumberTemplate(const QString& labelText, const QString& text, int32_t number)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'#') {
            qsizetype run = 0;
            while (i + run < text.size() && text.at(i + run) == u'#')
                ++run;
            out += PadLeftChar(QString::number(number), u'0', int32_t(run));
            i += run;
        } else if (c == u'%' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'l' || next == u'L')
                out += labelText;
            else
                out += next;
            i += 2;
        } else {
            out += c;
            i += 1;
        }
    }
    return out;
}

QString SafeFileNameComponent(const QString& text)
{
    QString name = ReplaceInvalidFileChars(text, QStringLiteral("_"));
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            c = u'_';
    // Windows drops trailing dots and spaces from names, so they are removed here to keep the
    // returned name equal to the one on disk. A text of nothing else, such as "...", comes back
    // empty.
    qsizetype end = name.size();
    while (end > 0 && (name.at(end - 1) == u'.' || name.at(end - 1) == u' '))
        --end;
    name.truncate(end);
    return name;
}

// The cleaning covers the whole rendered text, the template's literal characters included, so the
// result is meant as one path component and not as a path.
QString TemplateFileName(const TKXTemplate& templ, const TKXTemplateFieldSource& source, TDBFieldID id)
{
    return SafeFileNameComponent(templ.Render(source, id, tmSections));
}
