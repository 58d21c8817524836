/*
 * Takes seven bits at a time from the low end, filling backwards: 300 gives 0, 0, 2, 44.
 */
#include "SyncSafe.h"

QByteArray EncodeSyncSafe(uint32_t value)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = char(value & 0x7F);
        value >>= 7;
    }
    return out;
}
