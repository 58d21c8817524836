/*
 * Trims padding from tag texts and reads decimal numbers from them. The trims share one test for
 * padding, and the number readers differ in strictness: one refuses a text with any stray
 * character, the other stops there.
 */
#include "TextHelpers.h"

#include <cstring>

#include <QtEndian>
#include <limits>

namespace {

bool IsCtl(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would be trimmed as padding.
    return uchar(c) < 33;
}

} // namespace

QByteArrayView TrimmedRightCtl(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0 && IsCtl(text[end - 1]))
        --end;
    return text.first(end);
}

QByteArray TrimRightCtl(QByteArrayView text)
{
    return TrimmedRightCtl(text).toByteArray();
}

QByteArray TrimLeftCtl(QByteArrayView text)
{
    qsizetype start = 0;
    while (start < text.size() && IsCtl(text[start]))
        ++start;
    return text.sliced(start).toByteArray();
}

QByteArray TrimCtl(QByteArrayView text)
{
    return TrimLeftCtl(TrimRightCtl(text));
}

uint32_t SwapBytes32(uint32_t value)
{
    return qFromBigEndian(value);
}

uint64_t SwapBytes64(uint64_t value)
{
    return qFromBigEndian(value);
}

int32_t NumberOr(QByteArrayView text, int32_t Default)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // An empty text or a lone sign has no digits.
    if (i == text.size())
        return Default;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return Default;
        value = value * 10 + (text[i] - '0');
        // One past the maximum passes here so that "-2147483648" parses; without the minus it is
        // refused below. Leaving early also keeps long texts from overflowing value.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return Default;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return Default;
    return int32_t(value);
}

uint32_t LeadingNumber(QByteArrayView text)
{
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Clamping at each digit keeps the next multiplication well inside 64 bits.
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), std::numeric_limits<uint32_t>::max());
    }
    return uint32_t(value);
}
