// UTF-16 tag texts as UTF-8: the direct encoding gives exactly what Qt's conversion gives, at
// the one- to three-byte boundaries, for surrogates paired and unpaired, in both byte orders.
// Texts decoded into a string in place give what the conversions that make a string give,
// whatever the string held before, and never change a copy that shares it.
#include "TextCodec.h"

#include "platform/AnsiCodePage.h"

#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const std::u16string Utf16Texts[] = {
    u"",
    u"Title",
    u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFD\uFFFF",
    u"Песня номер 7 — Ёжик",
    u"東京 ラジオ",
    u"\uFEFFmarked",
    u"emoji \U0001F3B5 paired",
    std::u16string(u"lone high \xD83C end"),
    std::u16string(u"lone low \xDFB5 end"),
    std::u16string(u"\xDC00\xD800 reversed"),
};

// Each decode goes into a string that holds a longer text and shares it with Other, then into
// the same string again, which is its own by then.
template <class TDecode>
void ExpectDecodedInPlace(TDecode Decode, const QString& Expected, const char* What)
{
    const QString before = QStringLiteral("a longer text that was there before, to be replaced");
    QString text = before;
    const QString other = text;
    Decode(text);
    EXPECT_EQ(text, Expected) << What;
    EXPECT_EQ(other, before) << What;
    Decode(text);
    EXPECT_EQ(text, Expected) << What;
}

QByteArray Units(const std::u16string& Text, TByteOrder Order)
{
    QByteArray bytes(qsizetype(Text.size() * 2), '\0');
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Order == TByteOrder::boBigEndian)
            qToBigEndian<quint16>(Text[i], bytes.data() + 2 * i);
        else
            qToLittleEndian<quint16>(Text[i], bytes.data() + 2 * i);
    }
    return bytes;
}

} // namespace

TEST(TextCodec, Utf16TextsReadAsQtConvertsThem)
{
    for (TByteOrder order : {TByteOrder::boLittleEndian, TByteOrder::boBigEndian})
        for (const std::u16string& text : Utf16Texts) {
            // Taken unit by unit: a byte-order mark stays a character of the text.
            const QByteArray expected = QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size())).toUtf8();
            const QByteArray got = Utf16ToUtf8(Units(text, order), order);
            EXPECT_EQ(got, expected) << QString::fromStdU16String(text).toStdString();
            EXPECT_FALSE(got.isNull());
        }
}

TEST(TextCodec, AnOddLastByteIsLeftOut)
{
    QByteArray bytes = Units(u"Ая", TByteOrder::boLittleEndian);
    bytes += 'x';
    EXPECT_EQ(Utf16ToUtf8(bytes, TByteOrder::boLittleEndian), QByteArray("Ая"));
}

TEST(TextCodec, Utf8DecodedInPlaceAsQtDecodesIt)
{
    const QByteArray texts[] = {
        "",
        "plain ASCII",
        QStringLiteral("Песня — 東京 \U0001F3B5 \uFFFF \uFEFF inside").toUtf8(),
        "\xEF\xBB\xBF" "marked at the start",
        "\xEF\xBB\xBF",
        "overlong \xC0\x80 and \xE0\x80\x80",
        "surrogate \xED\xA0\x80 encoded",
        "beyond \xF4\x90\x80\x80 the last plane",
        "cut \xD0",
        "stray \x80 continuation",
        "\xF0\x9F\x8E",
        "five \xF8\x88\x80\x80\x80 bytes",
        "a run of ASCII longer than eight bytes, then \xE2\x82 cut, then \xD0\x96 and more ASCII",
        QStringLiteral("Длинные русские слова подряд, Ёжик").toUtf8(),
        "\xD0\x94\xD0\xBB\xC1\xBF\xD0\xBD\xD0\xBE\xD0\xB5", // an overlong pair among four
        "\xD0\x94\xD0\xBB\xD0\x41\xD0\xBD\xD0\xBE\xD0\xB5", // a second byte that is no continuation
        "\xD0\x94\xD0\xBB\xD0\xB8\xD0\xBD\xD0", // cut at the end of a run
    };
    for (const QByteArray& bytes : texts)
        ExpectDecodedInPlace([&](QString& Text) { Utf8IntoString(bytes, Text); }, QString::fromUtf8(bytes),
                             bytes.constData());
}

TEST(TextCodec, Utf16AndCodePageTextsDecodedInPlaceAsTheirStrings)
{
    for (TByteOrder order : {TByteOrder::boLittleEndian, TByteOrder::boBigEndian})
        for (const std::u16string& text : Utf16Texts) {
            QByteArray units = Units(text, order);
            const std::string what = QString::fromStdU16String(text).toStdString();
            ExpectDecodedInPlace([&](QString& Text) { Utf16IntoString(units, order, Text); },
                                 Utf16ToString(units, order), what.c_str());
            // Up to a zero unit: the units before it, whatever follows.
            const QByteArray ended = units + QByteArray("\0\0\xD8\0junk", 8);
            ExpectDecodedInPlace([&](QString& Text) { Utf16UpToZeroIntoString(ended, order, Text); },
                                 Utf16ToString(units, order), what.c_str());
            units += 'x'; // an odd last byte
            ExpectDecodedInPlace([&](QString& Text) { Utf16IntoString(units, order, Text); },
                                 Utf16ToString(units, order), what.c_str());
            ExpectDecodedInPlace([&](QString& Text) { Utf16UpToZeroIntoString(units, order, Text); },
                                 Utf16ToString(units, order), what.c_str());
        }
    for (const QByteArray& bytes : {QByteArray(), QByteArray("ASCII only"), AnsiCodePage::FromUnicode(QStringLiteral("Ёжик в тумане"))})
        ExpectDecodedInPlace([&](QString& Text) { AnsiIntoString(bytes, Text); }, AnsiToString(bytes),
                             bytes.constData());
}
