#pragma once
// Small text and number helpers shared by the tag kinds and readers. "Control" characters are
// those with codes below 33, the space included, as the tag formats pad with either.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

QByteArray TrimRightCtl(QByteArrayView text);
// TrimRightCtl without a copy: the view of text's bytes before its trailing control characters.
QByteArrayView TrimmedRightCtl(QByteArrayView text);
QByteArray TrimLeftCtl(QByteArrayView text);
QByteArray TrimCtl(QByteArrayView text);

// The bytes up to the first zero byte (all of them when there is none).
QByteArrayView UpToZero(QByteArrayView bytes);

// Big-endian values to host order.
uint32_t SwapBytes32(uint32_t value);
uint64_t SwapBytes64(uint64_t value);

// The whole text as a signed decimal number that fits 32 bits, else Default.
int32_t NumberOr(QByteArrayView text, int32_t Default);
// The value of the leading decimal digits of text (0 when it starts with none), saturated at
// the 32-bit maximum: "7/12" gives 7.
uint32_t LeadingNumber(QByteArrayView text);
