// UTF-16 tag texts as UTF-8: the direct encoding gives exactly what Qt's conversion gives, at
// the one- to three-byte boundaries, for surrogates paired and unpaired, in both byte orders.
#include "TextCodec.h"

#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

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
    const std::u16string texts[] = {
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
    for (TByteOrder order : {TByteOrder::boLittleEndian, TByteOrder::boBigEndian})
        for (const std::u16string& text : texts) {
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
