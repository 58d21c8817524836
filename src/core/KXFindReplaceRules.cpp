/*
 * Prepares a set of find-and-replace rules once and then applies them to texts. The constructor
 * turns each entry into a TRule and throws EKXError for an empty search text or an expression that
 * does not compile. Apply passes the text through the rules in order, each working on the previous
 * one's output; a rule with compiled Code goes to PCRE2, a plain one to QString::replace.
 */
#include "KXFindReplaceRules.h"

#include "KXError.h"
#include "KXFindReplaceSet.h"

// Must come before the include: it selects the 16-bit functions, which match QString's UTF-16
// units.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

namespace {

QString PcreMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    if (length < 0)
        return QStringLiteral("код %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

PCRE2_SPTR Units(const QString& text)
{
    // An empty text still gives PCRE2 a non-null pointer. Otherwise the pointer belongs to text
    // and lasts only as long as it stays unchanged.
    static const char16_t empty[1] = {0};
    const void* units = text.isEmpty() ? static_cast<const void*>(empty) : static_cast<const void*>(text.utf16());
    return static_cast<PCRE2_SPTR>(units);
}

struct TCodeDeleter
{
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

} // namespace

struct TFindReplaceRules::TRule
{
    int Number = 0;
    QString Pattern;
    QString Replacement;
    Qt::CaseSensitivity Case = Qt::CaseSensitive;
    std::unique_ptr<pcre2_code, TCodeDeleter> Code; // null for a plain rule

    QString Named() const { return QStringLiteral("Правило %1 (\"%2\")").arg(Number).arg(Pattern); }
    [[noreturn]] void Fail(const QString& reason) const { throw EKXError(Named() + QStringLiteral(": ") + reason); }

    void Compile(bool ignoreCase)
    {
        // UCP makes classes such as \w follow Unicode, and MATCH_INVALID_UTF lets a text with
        // unpaired surrogates be searched instead of failing.
        uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
        if (ignoreCase)
            options |= PCRE2_CASELESS;
        int error = 0;
        PCRE2_SIZE offset = 0;
        Code.reset(pcre2_compile(Units(Pattern), PCRE2_SIZE(Pattern.size()), options, &error, &offset, nullptr));
        if (!Code)
            Fail(QStringLiteral("ошибка в регулярном выражении в позиции %1: %2").arg(offset + 1).arg(PcreMessage(error)));
        pcre2_jit_compile(Code.get(), PCRE2_JIT_COMPLETE); // without JIT the interpreter matches
    }

    QString Substitute(const QString& text) const
    {
        QString out(text.size() + Replacement.size() + 64, Qt::Uninitialized);
        // The first pass uses a guessed size, 79 units for a text of 10 and a replacement of 5. If
        // that is too small, OVERFLOW_LENGTH makes PCRE2 report the needed size for the second
        // pass.
        for (int attempt = 0; attempt < 2; ++attempt) {
            PCRE2_SIZE length = PCRE2_SIZE(out.size());
            const int rc = pcre2_substitute(Code.get(), Units(text), PCRE2_SIZE(text.size()), 0,
                PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr,
                Units(Replacement), PCRE2_SIZE(Replacement.size()),
                reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
            if (rc >= 0) {
                out.truncate(qsizetype(length));
                return out;
            }
            // Mistakes in the replacement, such as an unknown group, surface here during Apply and
            // not in the constructor.
            if (rc != PCRE2_ERROR_NOMEMORY)
                Fail(QStringLiteral("ошибка замены: %1").arg(PcreMessage(rc)));
            out.resize(qsizetype(length)); // the length it needs, with room for the terminator
        }
        Fail(QStringLiteral("ошибка замены: %1").arg(PcreMessage(PCRE2_ERROR_NOMEMORY)));
    }

    QString Apply(const QString& text) const
    {
        if (Code)
            return Substitute(text);
        return QString(text).replace(Pattern, Replacement, Case);
    }
};

TFindReplaceRules::TFindReplaceRules(const TFindReplaceSet& set)
{
    for (int i = 0; i < set.Count(); ++i) {
        const TFindReplaceParams& params = *set.Items(i);
        auto rule = std::make_unique<TRule>();
        rule->Number = i + 1;
        rule->Pattern = params.OldPattern;
        rule->Replacement = params.NewPattern;
        rule->Case = (params.Flags & frIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // An empty search text would match at each position, so both kinds of rule refuse it.
        if (rule->Pattern.isEmpty())
            rule->Fail(QStringLiteral("текст поиска не может быть пустым"));
        if (params.Flags & frRegExp)
            rule->Compile(params.Flags & frIgnoreCase);
        FRules.push_back(std::move(rule));
    }
}

// Defined where TRule is complete, as deleting the rules requires.
TFindReplaceRules::~TFindReplaceRules() = default;

QString TFindReplaceRules::Apply(const QString& text) const
{
    QString result = text;
    // Order matters: a to b followed by b to c turns "a" into "c".
    for (const auto& rule : FRules)
        result = rule->Apply(result);
    return result;
}
