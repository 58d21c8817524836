#include "TextCodec.h"

#include "platform/AnsiCodePage.h"

#include <QString>
#include <QtEndian>

namespace {

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray AnsiToUtf8(QByteArrayView bytes)
{
    if (IsAscii(bytes))
        return bytes.toByteArray();
    return AnsiCodePage::ToUnicode(bytes.data(), bytes.size()).toUtf8();
}

QByteArray Utf8ToAnsi(QByteArrayView utf8)
{
    if (IsAscii(utf8))
        return utf8.toByteArray();
    return AnsiCodePage::FromUnicode(QString::fromUtf8(utf8));
}

QByteArray Utf16ToUtf8(QByteArrayView bytes, TByteOrder order)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(bytes.data());
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    if (order == TByteOrder::boBigEndian)
        qFromBigEndian<quint16>(src, units, out);
    else
        qFromLittleEndian<quint16>(src, units, out);
    return text.toUtf8();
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
