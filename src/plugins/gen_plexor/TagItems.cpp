/*
 * Finds and edits keyed values by comparing their keys byte by byte in upper case. Value and Set
 * both go through IndexOf, so with a repeated key they act on the first match and the later ones
 * stay hidden behind it.
 */
#include "TagItems.h"

namespace {

char Upper(char C)
{
    return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
}

bool SameKey(QByteArrayView A, QByteArrayView B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (Upper(A[i]) != Upper(B[i]))
            return false;
    return true;
}

QByteArray UpperKey(QByteArrayView Key)
{
    QByteArray out = Key.toByteArray();
    for (char& c : out)
        c = Upper(c);
    return out;
}

} // namespace

int TTagItems::IndexOf(QByteArrayView Key) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (SameKey(FItems[i].Key, Key))
            return i;
    return -1;
}

QByteArray TTagItems::Value(QByteArrayView Key) const
{
    const int index = IndexOf(Key);
    return index < 0 ? QByteArray() : FItems[index].Value;
}

void TTagItems::Set(QByteArrayView Key, const QByteArray& Value)
{
    const int index = IndexOf(Key);
    if (Value.isEmpty()) {
        // When two items share a key, deleting the first makes the second the one Value finds
        // next.
        if (index >= 0)
            FItems.removeAt(index);
        return;
    }
    if (index >= 0)
        FItems[index].Value = Value;
    else
        FItems.append(TTagItem{UpperKey(Key), Value, 0});
}
