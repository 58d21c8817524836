#include "catalogue/KXDictionaryOrder.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KX_ORDER_SSE2 1
#endif

int CollateDictionaryValues(QStringView a, QStringView b)
{
    // One collator per thread: collators are not safe to share while they initialise.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    const int c = collator.compare(a, b);
    if (c != 0)
        return c < 0 ? -1 : 1;
    const int ordinal = a.compare(b);
    return (ordinal > 0) - (ordinal < 0);
}

namespace {

// Units that may be ranked: printable ASCII and the Russian alphabet's capitals and small
// letters (Ё and ё are left out: they differ from Е and е below the primary level).
bool Candidate(char16_t u)
{
    return (u >= 0x20 && u < 0x7F) || (u >= 0x0410 && u < 0x0450);
}

constexpr char16_t RankedEnd = 0x0450;

// The primary rank of each unit whose first difference decides alone; 0 for the others.
using TRanks = std::array<uint16_t, RankedEnd>;

struct TCollatorCloser
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
struct TSetCloser
{
    void operator()(USet* set) const { uset_close(set); }
};
struct TElementsCloser
{
    void operator()(UCollationElements* elements) const { ucol_closeElements(elements); }
};
using TCollator = std::unique_ptr<UCollator, TCollatorCloser>;

// The collation the dictionaries use, compared at the primary level only.
TCollator PrimaryCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    TCollator collator(ucol_open("ru", &status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_PRIMARY, &status);
    return U_FAILURE(status) ? nullptr : std::move(collator);
}

// The collation elements of a text, continuations included.
std::vector<int32_t> Elements(UCollator* collator, const char16_t* text, int32_t length)
{
    std::vector<int32_t> elements;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollationElements, TElementsCloser> iterator(
        ucol_openElements(collator, reinterpret_cast<const UChar*>(text), length, &status));
    if (U_FAILURE(status))
        return {};
    for (int32_t element; (element = ucol_next(iterator.get(), &status)) != UCOL_NULLORDER && U_SUCCESS(status);)
        elements.push_back(element);
    return U_FAILURE(status) ? std::vector<int32_t>() : elements;
}

bool IsContinuation(int32_t element)
{
    return (element & 0xC0) == 0xC0;
}

// One collation element (with its continuation, if any) that carries a primary weight.
bool OneWeightedElement(const std::vector<int32_t>& elements)
{
    if (elements.empty() || IsContinuation(elements[0]) || ucol_primaryOrder(elements[0]) == 0)
        return false;
    return std::all_of(elements.begin() + 1, elements.end(), IsContinuation);
}

// Leaves out any two kept units that stand side by side in a contraction or a pre-context
// rule: such a pair does not collate as its two units do alone. The collator lists every such
// rule (its contractions with the pre-contexts among them).
bool DropContractedPairs(UCollator* collator, std::vector<bool>& kept)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, TSetCloser> contractions(uset_openEmpty());
    ucol_getContractionsAndExpansions(collator, contractions.get(), nullptr, true, &status);
    if (U_FAILURE(status))
        return false;
    const auto isKept = [&kept](UChar u) { return u < RankedEnd && kept[u]; };
    std::vector<UChar> text(64);
    for (int32_t i = 0, n = uset_getItemCount(contractions.get()); i < n; ++i) {
        UChar32 start = 0, end = 0;
        status = U_ZERO_ERROR;
        int32_t length = uset_getItem(contractions.get(), i, &start, &end, text.data(), int32_t(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(size_t(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(contractions.get(), i, &start, &end, text.data(), int32_t(text.size()), &status);
        }
        if (U_FAILURE(status))
            return false;
        for (size_t k = 0; k + 1 < size_t(std::max(length, 0)); ++k) {
            if (isKept(text[k]) && isKept(text[k + 1])) {
                kept[text[k]] = false;
                kept[text[k + 1]] = false;
            }
        }
    }
    return true;
}

// The ranks as the collator gives them, checked against the dictionaries' own collator; all
// 0 (nothing decided without it) where anything does not agree.
TRanks BuildRanks()
{
    TRanks none{};
    const TCollator collator = PrimaryCollator();
    if (!collator)
        return none;
    std::vector<bool> kept(RankedEnd, false);
    for (char16_t u = 0; u < RankedEnd; ++u)
        kept[u] = Candidate(u) && OneWeightedElement(Elements(collator.get(), &u, 1));
    if (!DropContractedPairs(collator.get(), kept))
        return none;
    std::vector<char16_t> units;
    for (char16_t u = 0; u < RankedEnd; ++u)
        if (kept[u])
            units.push_back(u);
    const auto primary = [&collator](char16_t a, char16_t b) {
        return ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(&a), 1, reinterpret_cast<const UChar*>(&b), 1);
    };
    std::sort(units.begin(), units.end(), [&primary](char16_t a, char16_t b) { return primary(a, b) == UCOL_LESS; });

    TRanks ranks{};
    uint16_t rank = 1;
    for (size_t i = 0; i < units.size(); ++i) {
        if (i > 0 && primary(units[i - 1], units[i]) != UCOL_EQUAL) {
            // The dictionaries' collator must see the same primary step: the later letters
            // weigh the other way and do not count.
            const QString lower = QString(QChar(units[i - 1])) + u'я';
            const QString upper = QString(QChar(units[i])) + u'а';
            if (CollateDictionaryValues(lower, upper) >= 0 || CollateDictionaryValues(upper, lower) <= 0)
                return none;
            ++rank;
        }
        ranks[units[i]] = rank;
    }
    return ranks;
}

std::atomic<const TRanks*> ReadyRanks{nullptr};

// The first position below n at which a and b differ, or n.
qsizetype FirstDifference(const char16_t* a, const char16_t* b, qsizetype n)
{
    qsizetype i = 0;
#ifdef KX_ORDER_SSE2
    for (; i + 8 <= n; i += 8) {
        const __m128i wa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(wa, wb)));
        if (same != 0xFFFF)
            return i + std::countr_zero(~same & 0xFFFF) / 2;
    }
#endif
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

void PrepareQuickDictionaryOrder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            static const TRanks ranks = BuildRanks();
            ReadyRanks.store(&ranks, std::memory_order_release);
        } catch (...) {
            // Out of memory for the table: the collator goes on ordering every value.
        }
    });
}

bool QuickDictionaryOrderReady()
{
    return ReadyRanks.load(std::memory_order_acquire) != nullptr;
}

int QuickDictionaryOrder(QStringView a, QStringView b)
{
    const TRanks* ready = ReadyRanks.load(std::memory_order_acquire);
    if (!ready)
        return KXOrderUnknown;
    const TRanks& ranks = *ready;
    const auto rank = [&ranks](char16_t u) -> uint16_t { return u < RankedEnd ? ranks[u] : 0; };
    // A unit beside the difference must be ranked too, so that no contraction or pre-context
    // reaches the units that differ.
    const auto rankedAt = [&rank](QStringView s, qsizetype at) { return at < 0 || at >= s.size() || rank(s[at].unicode()) != 0; };
    const qsizetype n = std::min(a.size(), b.size());
    const qsizetype i = FirstDifference(a.utf16(), b.utf16(), n);
    if (i == n) {
        if (a.size() == b.size())
            return 0;
        // The longer one goes on with a unit of weight: it sorts after the other.
        const QStringView longer = a.size() > b.size() ? a : b;
        if (rank(longer[i].unicode()) == 0 || !rankedAt(longer, i - 1) || !rankedAt(longer, i + 1))
            return KXOrderUnknown;
        return a.size() < b.size() ? -1 : 1;
    }
    const uint16_t ra = rank(a[i].unicode()), rb = rank(b[i].unicode());
    if (ra == 0 || rb == 0 || ra == rb || !rankedAt(a, i - 1) || !rankedAt(a, i + 1) || !rankedAt(b, i + 1))
        return KXOrderUnknown;
    return ra < rb ? -1 : 1;
}
