/*
 * Copies the bytes and drops one zero after each 0xFF: FF 00 00 becomes FF 00.
 */
#include "Unsynchronisation.h"

QByteArray Resynchronise(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        if (uchar(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0')
            ++i;
    }
    return out;
}
