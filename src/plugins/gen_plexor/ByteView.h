#pragma once
// The byte toolkit every tag and audio format parses through: a read-only view of bytes with
// big- and little-endian integer reads, slicing and pattern search. Every access is checked
// here, once; a read past the end throws EByteRange, which the tag kinds and readers catch and
// turn into a failed read. No parser does pointer arithmetic of its own.
//
// Thread rules: a view is a value; it never owns the bytes, which must outlive it.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <stdexcept>

class EByteRange : public std::out_of_range {
public:
    EByteRange() : std::out_of_range("read past the end of a byte block") {}
};

class TByteView {
public:
    TByteView() = default;
    TByteView(const char* data, qsizetype size) : FData(data), FSize(size < 0 ? 0 : size) {}
    TByteView(const QByteArray& bytes) : FData(bytes.constData()), FSize(bytes.size()) {}

    qsizetype Size() const { return FSize; }
    bool IsEmpty() const { return FSize == 0; }
    const char* Data() const { return FData; }

    // True when [offset, offset + length) lies inside the view.
    bool Has(qsizetype offset, qsizetype length) const
    {
        return offset >= 0 && length >= 0 && offset <= FSize && length <= FSize - offset;
    }

    uint8_t U8(qsizetype offset) const
    {
        Need(offset, 1);
        return uint8_t(FData[offset]);
    }
    uint16_t U16BE(qsizetype offset) const { Need(offset, 2); return uint16_t(B(offset) << 8 | B(offset + 1)); }
    uint16_t U16LE(qsizetype offset) const { Need(offset, 2); return uint16_t(B(offset + 1) << 8 | B(offset)); }
    uint32_t U24BE(qsizetype offset) const
    {
        Need(offset, 3);
        return uint32_t(B(offset)) << 16 | uint32_t(B(offset + 1)) << 8 | B(offset + 2);
    }
    uint32_t U32BE(qsizetype offset) const
    {
        Need(offset, 4);
        return uint32_t(B(offset)) << 24 | uint32_t(B(offset + 1)) << 16 | uint32_t(B(offset + 2)) << 8
            | B(offset + 3);
    }
    uint32_t U32LE(qsizetype offset) const
    {
        Need(offset, 4);
        return uint32_t(B(offset + 3)) << 24 | uint32_t(B(offset + 2)) << 16 | uint32_t(B(offset + 1)) << 8
            | B(offset);
    }

    // The bytes [offset, offset + length); throws when they are not all inside.
    TByteView Slice(qsizetype offset, qsizetype length) const
    {
        Need(offset, length);
        return TByteView(FData + offset, length);
    }
    // The bytes from offset to the end; throws when offset is past the end.
    TByteView From(qsizetype offset) const { return Slice(offset, FSize - offset); }

    // True when the bytes at offset equal pattern (false when they do not fit).
    bool Matches(qsizetype offset, QByteArrayView pattern) const
    {
        return Has(offset, pattern.size())
            && (pattern.isEmpty() || std::memcmp(FData + offset, pattern.data(), size_t(pattern.size())) == 0);
    }

    // Position of the first occurrence of pattern at or after from, -1 when none.
    qsizetype Find(QByteArrayView pattern, qsizetype from = 0) const
    {
        if (from < 0 || from > FSize)
            return -1;
        return QByteArrayView(FData, FSize).indexOf(pattern, from);
    }
    // Position of the first byte equal to value at or after from, -1 when none.
    qsizetype FindByte(char value, qsizetype from = 0) const { return Find(QByteArrayView(&value, 1), from); }

    QByteArray ToByteArray() const { return QByteArray(FData, FSize); }
    QByteArrayView ToView() const { return QByteArrayView(FData, FSize); }

private:
    void Need(qsizetype offset, qsizetype length) const
    {
        if (!Has(offset, length))
            throw EByteRange();
    }
    uint32_t B(qsizetype offset) const { return uint8_t(FData[offset]); }

    const char* FData = nullptr;
    qsizetype FSize = 0;
};
