#include "util/KXRegExp.h"

#include "util/KXError.h"

#include <algorithm>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Enough for any sensible filter over one field's text, small enough that a catastrophic
// pattern over a long lyrics text gives up in well under a second.
constexpr uint32_t MatchLimit = 1000000;
constexpr uint32_t DepthLimit = 5000;

QString ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    return length < 0 ? QString::number(code)
                      : QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

PCRE2_SPTR Units(QStringView text)
{
    static const char16_t empty[1] = {0};
    return reinterpret_cast<PCRE2_SPTR>(text.isNull() ? empty : text.utf16());
}

bool IsUtfError(int rc)
{
    return rc <= PCRE2_ERROR_UTF16_ERR1 && rc >= PCRE2_ERROR_UTF16_ERR3;
}

struct TMatchData
{
    TMatchData() : Data(pcre2_match_data_create(1, nullptr)) {}
    ~TMatchData() { pcre2_match_data_free(Data); }
    pcre2_match_data* Data;
};

} // namespace

struct TKXRegExp::TCode
{
    pcre2_code* Code = nullptr;
    pcre2_match_context* Context = nullptr;
    ~TCode()
    {
        pcre2_match_context_free(Context);
        pcre2_code_free(Code);
    }
};

TKXRegExp::TKXRegExp(const QString& pattern, unsigned options) : FCode(std::make_unique<TCode>())
{
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options & roCaseless)
        flags |= PCRE2_CASELESS;
    if (options & roMultiLine)
        flags |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    FCode->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), flags,
                                &error, &offset, nullptr);
    if (!FCode->Code)
        throw EKXError(QStringLiteral("Ошибка в регулярном выражении \"%1\": %2 (позиция %3)")
                           .arg(pattern, ErrorText(error))
                           .arg(offset + 1));
    // Without JIT (an unsupported machine) the interpreter serves, under the same limits.
    pcre2_jit_compile(FCode->Code, PCRE2_JIT_COMPLETE);
    FCode->Context = pcre2_match_context_create(nullptr);
    if (!FCode->Context)
        throw EKXError(QStringLiteral("Недостаточно памяти для регулярного выражения"));
    pcre2_set_match_limit(FCode->Context, MatchLimit);
    pcre2_set_depth_limit(FCode->Context, DepthLimit);
}

TKXRegExp::~TKXRegExp() = default;

bool TKXRegExp::Matches(QStringView subject) const
{
    thread_local TMatchData match;
    if (!match.Data)
        return false;
    const int rc = pcre2_match(FCode->Code, Units(subject), PCRE2_SIZE(subject.size()), 0, 0, match.Data,
                               FCode->Context);
    // 0 means a match whose groups did not fit the one-pair vector; below 0 no match, a
    // limit hit or text that is no valid UTF-16 (a lone surrogate).
    return rc >= 0;
}

QString TKXRegExp::ReplaceAll(QStringView subject, const QString& replacement, qsizetype maxLength) const
{
    // One unit more than the longest allowed result leaves room for the terminator.
    const qsizetype room = maxLength < std::numeric_limits<qsizetype>::max() ? maxLength + 1 : maxLength;
    QString out(std::min(room, subject.size() + replacement.size() + 64), Qt::Uninitialized);
    for (;;) {
        PCRE2_SIZE length = PCRE2_SIZE(out.size());
        const int rc = pcre2_substitute(FCode->Code, Units(subject), PCRE2_SIZE(subject.size()), 0,
                                        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
                                        FCode->Context, Units(replacement), PCRE2_SIZE(replacement.size()),
                                        reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc >= 0) {
            out.truncate(qsizetype(length));
            return out;
        }
        if (IsUtfError(rc))
            return subject.toString();
        if (rc != PCRE2_ERROR_NOMEMORY || qsizetype(length) <= out.size())
            throw EKXError(QStringLiteral("Ошибка замены по регулярному выражению: %1").arg(ErrorText(rc)));
        if (qsizetype(length) > room)
            throw EKXError(QStringLiteral("результат замены длиннее %1 знаков").arg(maxLength));
        out.resize(qsizetype(length)); // the length it needs, its terminator included
    }
}
