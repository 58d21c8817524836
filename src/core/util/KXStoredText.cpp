/*
 * Decodes a stored string's bytes, choosing the decoder by the first two.
 */
#include "util/KXStoredText.h"

#include "platform/AnsiCodePage.h"

#include <QtEndian>

QString StoredStreamText(const char* bytes, qsizetype count)
{
    if (count <= 0)
        return QString();
    if (count < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
        return AnsiCodePage::ToUnicode(bytes, count);
    // Five bytes FF FE 41 00 42 give (5 - 2) / 2 = 1 unit, "A".
    const qsizetype units = (count - 2) / 2;
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes + 2, units, text.data());
    return text;
}
