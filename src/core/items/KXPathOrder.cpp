#include "items/KXPathOrder.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KX_FOLD_SSE2 1
#endif


namespace {

// Folding is per UTF-16 unit; the table makes the common ASCII case cheap.
const std::array<char16_t, 128> AsciiFold = [] {
    std::array<char16_t, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[c] = char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return table;
}();

// Units beyond ASCII and the Russian letters: rare in paths, so kept out of the loops that
// compare paths, which then need no room for the call to Qt.
[[gnu::noinline, gnu::cold]] char16_t FoldRare(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return QChar(c).toCaseFolded().unicode();
}

inline char16_t Fold(char16_t c)
{
    if (c < 128)
        return AsciiFold[c];
    // Russian capitals, the other common case: А..Я fold to а..я, Ѐ..Џ (Ё among them) to ѐ..џ.
    if (c >= 0x0410 && c <= 0x042F)
        return char16_t(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F)
        return char16_t(c + 0x50);
    if (c >= 0x0430 && c <= 0x045F)
        return c;
    return FoldRare(c);
}

inline int Sign(int difference)
{
    return (difference > 0) - (difference < 0);
}

// firstFolded: the first path was folded in advance, so only the second one needs it. alike
// gets the length of their common start.
template <bool firstFolded> int Compare(QStringView a, QStringView b, qsizetype& alike)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        const char16_t fa = firstFolded ? pa[i] : Fold(pa[i]);
        const char16_t fb = Fold(pb[i]);
        if (fa != fb) {
            alike = i;
            return Sign(int(fa) - int(fb));
        }
    }
    alike = n;
    return Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

} // namespace

QStringView FoldPathInto(QStringView path, TFoldedKey& buffer)
{
    const qsizetype n = path.size();
    buffer.resize(n);
    const char16_t* from = path.utf16();
    char16_t* to = buffer.data();
    qsizetype i = 0;
#ifdef KX_FOLD_SSE2
    // Eight units at a time while they are all ASCII (most of a path): A..Z get 32 added.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i belowA = _mm_set1_epi16('A' - 1);
    const __m128i aboveZ = _mm_set1_epi16('Z' + 1);
    const __m128i caseBit = _mm_set1_epi16(32);
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), _mm_setzero_si128())) != 0xFFFF) {
            for (qsizetype k = i; k < i + 8; ++k)
                to[k] = Fold(from[k]);
            continue;
        }
        // Below 128 the signed compares are exact.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(units, belowA), _mm_cmplt_epi16(units, aboveZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_add_epi16(units, _mm_and_si128(upper, caseBit)));
    }
#endif
    for (; i < n; ++i)
        to[i] = Fold(from[i]);
    return QStringView(buffer.constData(), buffer.size());
}

QString FoldPath(QStringView path)
{
    TFoldedKey buffer;
    return FoldPathInto(path, buffer).toString();
}

int ComparePathsWOCase(QStringView a, QStringView b)
{
    qsizetype alike = 0;
    return Compare<false>(a, b, alike);
}

int CompareFoldedToPath(QStringView folded, QStringView path)
{
    qsizetype alike = 0;
    return Compare<true>(folded, path, alike);
}

int CompareFoldedToPath(QStringView folded, QStringView path, qsizetype& alike)
{
    return Compare<true>(folded, path, alike);
}

qsizetype CommonFoldedPrefix(QStringView folded, QStringView path)
{
    const qsizetype n = std::min(folded.size(), path.size());
    qsizetype i = 0;
    while (i < n && folded.utf16()[i] == Fold(path.utf16()[i]))
        ++i;
    return i;
}

namespace {

// Units from i on that a and b (n units each at least) hold alike, up to n: many units at a
// time where SSE2 is there, else four.
qsizetype SameUnitsFrom(const char16_t* pa, const char16_t* pb, qsizetype i, qsizetype n)
{
#ifdef KX_FOLD_SSE2
    const auto load = [](const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // Sixteen units a turn, with one test for both halves: neighbours share dozens of them.
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_cmpeq_epi16(load(pa + i), load(pb + i));
        const __m128i high = _mm_cmpeq_epi16(load(pa + i + 8), load(pb + i + 8));
        if (_mm_movemask_epi8(_mm_and_si128(low, high)) != 0xFFFF) {
            const unsigned same = unsigned(_mm_movemask_epi8(low)) | unsigned(_mm_movemask_epi8(high)) << 16;
            return i + std::countr_zero(~same) / 2;
        }
    }
    for (; i + 8 <= n; i += 8) {
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(load(pa + i), load(pb + i))));
        if (same != 0xFFFF)
            return i + std::countr_zero(~same & 0xFFFF) / 2;
    }
#endif
    constexpr qsizetype Block = qsizetype(sizeof(uint64_t) / sizeof(char16_t));
    for (; i + Block <= n; i += Block) {
        uint64_t wa, wb;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        if (wa != wb) {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(wa ^ wb) / 16;
            break;
        }
    }
    while (i < n && pa[i] == pb[i])
        ++i;
    return i;
}

} // namespace

// Neighbouring paths of a sorted table share long starts unit for unit: those are passed
// several units at a time, and only a unit that differs is folded.
qsizetype CommonPathPrefix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype i = 0;
    for (;;) {
        i = SameUnitsFrom(pa, pb, i, n);
        if (i == n || Fold(pa[i]) != Fold(pb[i]))
            return i;
        ++i;
    }
}

uint64_t PathPrint(QStringView path, qsizetype at)
{
    if (at >= 0 && at + PathPrintUnits <= path.size()) { // the common case: all three units there
        const char16_t* units = path.utf16() + at;
        static_assert(PathPrintUnits == 3);
        const auto print = [](char16_t a, char16_t b, char16_t c) {
            return (uint64_t(a + 1u) << (2 * PathPrintUnitBits)) | (uint64_t(b + 1u) << PathPrintUnitBits) | (c + 1u);
        };
        if ((units[0] | units[1] | units[2]) < 128) // ASCII, as most of a path is: one test for the three
            return print(AsciiFold[units[0]], AsciiFold[units[1]], AsciiFold[units[2]]);
        return print(Fold(units[0]), Fold(units[1]), Fold(units[2]));
    }
    uint64_t print = 0;
    for (qsizetype i = at; i < at + PathPrintUnits; ++i)
        print = (print << PathPrintUnitBits) | (i < path.size() ? Fold(path.utf16()[i]) + 1u : 0u);
    return print;
}

uint64_t FoldedPathPrint(QStringView folded, qsizetype at)
{
    uint64_t print = 0;
    for (qsizetype i = at; i < at + PathPrintUnits; ++i)
        print = (print << PathPrintUnitBits) | (i < folded.size() ? folded.utf16()[i] + 1u : 0u);
    return print;
}
