#include "TextCodec.h"

#include "platform/AnsiCodePage.h"

#include <QString>
#include <QSysInfo>
#include <QtEndian>

#include <cstring>

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

QByteArray AnsiToUtf8(QByteArrayView bytes)
{
    if (IsAscii(bytes))
        return bytes.toByteArray();
    return AnsiCodePage::ToUnicode(bytes.data(), bytes.size()).toUtf8();
}

QString AnsiToString(QByteArrayView bytes)
{
    // A code page's characters are all of the first plane and never surrogates: through UTF-8
    // they come back as they are.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    return AnsiCodePage::ToUnicode(bytes.data(), bytes.size());
}

QByteArray Utf8ToAnsi(QByteArrayView utf8)
{
    if (IsAscii(utf8))
        return utf8.toByteArray();
    return AnsiCodePage::FromUnicode(QString::fromUtf8(utf8));
}

namespace {

template <TByteOrder Order>
uint16_t UnitAt(const uchar* Bytes, qsizetype Index)
{
    const uchar* unit = Bytes + 2 * Index;
    return Order == TByteOrder::boBigEndian ? uint16_t(unit[0] << 8 | unit[1]) : uint16_t(unit[1] << 8 | unit[0]);
}

// The units as they stand, surrogates too.
QString UnitsAsString(const uchar* Bytes, qsizetype Units, TByteOrder Order)
{
    QString text(Units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    if (Order == TByteOrder::boBigEndian)
        qFromBigEndian<quint16>(Bytes, Units, out);
    else
        qFromLittleEndian<quint16>(Bytes, Units, out);
    return text;
}

// Through a QString, which settles surrogates (paired or not) the way every other text of
// the plug-in is settled.
QByteArray Utf16ToUtf8ThroughQt(const uchar* Bytes, qsizetype Units, TByteOrder Order)
{
    return UnitsAsString(Bytes, Units, Order).toUtf8();
}

template <TByteOrder Order>
QByteArray EncodeUtf8(const uchar* Src, qsizetype Units)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < Units; ++i) {
        const uint16_t unit = UnitAt<Order>(Src, i);
        if (unit < 0x80) {
            ++length;
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return Utf16ToUtf8ThroughQt(Src, Units, Order);
        length += unit < 0x800 ? 2 : 3;
    }
    QByteArray out(length, Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    for (qsizetype i = 0; i < Units; ++i) {
        const uint16_t unit = UnitAt<Order>(Src, i);
        if (unit < 0x80) {
            *dst++ = uchar(unit);
        } else if (unit < 0x800) {
            *dst++ = uchar(0xC0 | unit >> 6);
            *dst++ = uchar(0x80 | (unit & 0x3F));
        } else {
            *dst++ = uchar(0xE0 | unit >> 12);
            *dst++ = uchar(0x80 | (unit >> 6 & 0x3F));
            *dst++ = uchar(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

} // namespace

QByteArray Utf16ToUtf8(QByteArrayView bytes, TByteOrder order)
{
    // Every tag read converts its texts here: texts without surrogates (nearly all) are
    // encoded directly, sized in a first pass, with no text object in between.
    const qsizetype units = bytes.size() / 2;
    const auto* src = reinterpret_cast<const uchar*>(bytes.data());
    return order == TByteOrder::boBigEndian ? EncodeUtf8<TByteOrder::boBigEndian>(src, units)
                                            : EncodeUtf8<TByteOrder::boLittleEndian>(src, units);
}

QString Utf16ToString(QByteArrayView bytes, TByteOrder order)
{
    const qsizetype units = bytes.size() / 2;
    const auto* src = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const uint16_t unit = order == TByteOrder::boBigEndian ? UnitAt<TByteOrder::boBigEndian>(src, i)
                                                               : UnitAt<TByteOrder::boLittleEndian>(src, i);
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return QString::fromUtf8(Utf16ToUtf8(bytes, order));
    }
    // Units of the first plane but surrogates go through UTF-8 and back unchanged.
    return UnitsAsString(src, units, order);
}

QByteArray Utf8ToUtf16LE(QByteArrayView utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out(text.size() * 2, '\0');
    auto* dst = reinterpret_cast<uchar*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), dst + 2 * i);
    return out;
}

namespace {

// Bytes of a UTF-8 sequence led by Lead (0 for a byte that cannot lead one), and the bits the
// lead byte gives the code point.
struct TUtf8Lead {
    int Length;
    uint32_t Bits;
    uint32_t Least; // the smallest code point a sequence of this length may hold
};

TUtf8Lead Utf8Lead(uchar Lead)
{
    if ((Lead & 0xE0) == 0xC0)
        return {2, Lead & 0x1Fu, 0x80};
    if ((Lead & 0xF0) == 0xE0)
        return {3, Lead & 0x0Fu, 0x800};
    if ((Lead & 0xF8) == 0xF0)
        return {4, Lead & 0x07u, 0x10000};
    return {0, 0, 0};
}

inline bool IsTwoByteSequence(const uchar* Bytes, qsizetype At, qsizetype Size)
{
    if (At + 1 >= Size)
        return false;
    const unsigned pair = Bytes[At] | unsigned(Bytes[At + 1]) << 8;
    return (pair & 0xC0E0u) == 0x80C0u && (pair & 0x1Eu) != 0;
}

// Well-formed UTF-8 decoded into Units (room for as many units as there are bytes); false at
// the first sequence that is not well-formed, which Qt settles its own way.
bool DecodeWellFormedUtf8(const uchar* Bytes, qsizetype Size, char16_t* Units, qsizetype& Count)
{
    char16_t* out = Units;
    for (qsizetype i = 0; i < Size;) {
        const uchar lead = Bytes[i];
        if (lead < 0x80) {
            // A run of ASCII eight bytes at a time.
            uint64_t eight;
            if (i + 8 <= Size && (std::memcpy(&eight, Bytes + i, 8), (eight & 0x8080808080808080u) == 0)) {
                for (int k = 0; k < 8; ++k)
                    out[k] = Bytes[i + k];
                out += 8;
                i += 8;
                continue;
            }
            *out++ = lead;
            ++i;
            continue;
        }
        // Two bytes (Cyrillic, Greek, the accented Latin letters) on their own short way, a
        // run of them at once: a lead 110xxxxx above 0xC1 (below would make an overlong form)
        // and a byte 10xxxxxx.
        if (IsTwoByteSequence(Bytes, i, Size)) {
            if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                // Four sequences at a time: every lead 110xxxxx with one of its bits 1 to 4
                // set and every second byte 10xxxxxx, each pair a lane of 16 bits.
                constexpr uint64_t ones = 0x0001000100010001u, tops = 0x8000800080008000u;
                for (uint64_t eight; i + 8 <= Size; i += 8, out += 4) {
                    std::memcpy(&eight, Bytes + i, 8);
                    const uint64_t leads = eight & 0x001E001E001E001Eu;
                    if ((eight & 0xC0E0C0E0C0E0C0E0u) != 0x80C080C080C080C0u || ((leads - ones) & ~leads & tops) != 0)
                        break;
                    const uint64_t units = (eight & 0x001F001F001F001Fu) << 6 | (eight >> 8 & 0x003F003F003F003Fu);
                    std::memcpy(out, &units, 8);
                }
                if (!IsTwoByteSequence(Bytes, i, Size))
                    continue;
            }
            do {
                *out++ = char16_t((Bytes[i] & 0x1Fu) << 6 | (Bytes[i + 1] & 0x3Fu));
                i += 2;
            } while (IsTwoByteSequence(Bytes, i, Size));
            continue;
        }
        const TUtf8Lead sequence = Utf8Lead(lead);
        if (sequence.Length == 0 || sequence.Length > Size - i)
            return false;
        uint32_t point = sequence.Bits;
        for (int k = 1; k < sequence.Length; ++k) {
            const uchar next = Bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3Fu);
        }
        if (point < sequence.Least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        if (point >= 0x10000) {
            *out++ = QChar::highSurrogate(point);
            *out++ = QChar::lowSurrogate(point);
        } else {
            *out++ = char16_t(point);
        }
        i += sequence.Length;
    }
    Count = out - Units;
    return true;
}

bool HasSurrogate(const uchar* Bytes, qsizetype Units, TByteOrder Order)
{
    for (qsizetype i = 0; i < Units; ++i) {
        const uint16_t unit = Order == TByteOrder::boBigEndian ? UnitAt<TByteOrder::boBigEndian>(Bytes, i)
                                                               : UnitAt<TByteOrder::boLittleEndian>(Bytes, i);
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return true;
    }
    return false;
}

} // namespace

void Utf8IntoString(QByteArrayView utf8, QString& Text)
{
    const auto* bytes = reinterpret_cast<const uchar*>(utf8.data());
    // Qt drops a leading byte-order mark: such a text goes through Qt, as broken ones do.
    const bool marked = utf8.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    if (!marked) {
        // A unit never takes more than one byte of UTF-8.
        Text.resize(utf8.size());
        qsizetype count = 0;
        if (DecodeWellFormedUtf8(bytes, utf8.size(), reinterpret_cast<char16_t*>(Text.data()), count)) {
            if (count != utf8.size())
                Text.truncate(count);
            return;
        }
    }
    Text = QString::fromUtf8(utf8);
}

void AnsiIntoString(QByteArrayView bytes, QString& Text)
{
    if (!IsAscii(bytes)) {
        Text = AnsiCodePage::ToUnicode(bytes.data(), bytes.size());
        return;
    }
    Text.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(Text.data());
    for (char c : bytes)
        *out++ = char16_t(uchar(c));
}

namespace {

// The first Units units of bytes into Text; Surrogate tells whether one stands among them.
void UnitsIntoString(QByteArrayView bytes, qsizetype Units, TByteOrder order, bool Surrogate, QString& Text)
{
    if (Surrogate) {
        Text = QString::fromUtf8(Utf16ToUtf8(bytes.first(2 * Units), order));
        return;
    }
    const auto* src = reinterpret_cast<const uchar*>(bytes.data());
    Text.resize(Units);
    char16_t* out = reinterpret_cast<char16_t*>(Text.data());
    if (order == TByteOrder::boBigEndian)
        qFromBigEndian<quint16>(src, Units, out);
    else
        qFromLittleEndian<quint16>(src, Units, out);
}

} // namespace

void Utf16UpToZeroIntoString(QByteArrayView bytes, TByteOrder order, QString& Text)
{
    // One look at each unit finds the terminator and any surrogate: the texts of every tag
    // read of UTF-16 frames come this way.
    const qsizetype pairs = bytes.size() / 2;
    const auto* src = reinterpret_cast<const uchar*>(bytes.data());
    const int high = order == TByteOrder::boBigEndian ? 0 : 1;
    qsizetype units = 0;
    bool surrogate = false;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // Four units at a time while none of them is zero or a surrogate: a lane is zero when
        // subtracting one borrows into its top bit that was clear; a surrogate's high byte,
        // masked to its top five bits, is 0xD8.
        constexpr uint64_t ones = 0x0001000100010001u, tops = 0x8000800080008000u;
        const uint64_t mask = high ? 0xF800F800F800F800u : 0x00F800F800F800F8u;
        const uint64_t marks = high ? 0xD800D800D800D800u : 0x00D800D800D800D8u;
        for (uint64_t four; units + 4 <= pairs; units += 4) {
            std::memcpy(&four, src + 2 * units, 8);
            const uint64_t marked = (four & mask) ^ marks;
            if (((four - ones) & ~four & tops) != 0 || ((marked - ones) & ~marked & tops) != 0)
                break;
        }
    }
    for (; units < pairs; ++units) {
        const uchar upper = src[2 * units + high];
        const uchar lower = src[2 * units + (1 - high)];
        if ((upper | lower) == 0)
            break;
        surrogate |= (upper & 0xF8) == 0xD8;
    }
    UnitsIntoString(bytes, units, order, surrogate, Text);
}

void Utf16IntoString(QByteArrayView bytes, TByteOrder order, QString& Text)
{
    const qsizetype units = bytes.size() / 2;
    UnitsIntoString(bytes, units, order, HasSurrogate(reinterpret_cast<const uchar*>(bytes.data()), units, order), Text);
}
