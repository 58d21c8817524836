#pragma once
// Small text and number helpers shared by the tag kinds and readers. "Control" characters are
// those with codes below 33, the space included, as the tag formats pad with either.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstring>

QByteArray TrimRightCtl(QByteArrayView text);
// TrimRightCtl without a copy: the view of text's bytes before its trailing control characters.
QByteArrayView TrimmedRightCtl(QByteArrayView text);
QByteArray TrimLeftCtl(QByteArrayView text);
QByteArray TrimCtl(QByteArrayView text);

// The bytes up to the first zero byte (all of them when there is none). In line, straight to
// the system's search: every text of a tag read ends here.
inline QByteArrayView UpToZero(QByteArrayView bytes)
{
    const void* zero = bytes.isEmpty() ? nullptr : std::memchr(bytes.data(), 0, size_t(bytes.size()));
    return zero ? bytes.first(static_cast<const char*>(zero) - bytes.data()) : bytes;
}

// Big-endian values to host order.
uint32_t SwapBytes32(uint32_t value);
uint64_t SwapBytes64(uint64_t value);

// The whole text as a signed decimal number that fits 32 bits, else Default.
int32_t NumberOr(QByteArrayView text, int32_t Default);
// The value of the leading decimal digits of text (0 when it starts with none), saturated at
// the 32-bit maximum: "7/12" gives 7.
uint32_t LeadingNumber(QByteArrayView text);
