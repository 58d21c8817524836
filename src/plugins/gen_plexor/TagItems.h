#pragma once
// The named items of the tag kinds that keep their values by key (APE, Vorbis comment). Keys
// compare without regard to letter case (single-byte upper case, as the formats define keys in
// ASCII); a new item gets its key in capitals. Items keep the order of the file.
//
// Thread rules: a value; belongs to one tag object.

#include <QByteArray>
#include <QList>
#include <cstdint>

struct TTagItem {
    QByteArray Key;
    QByteArray Value;
    uint32_t Flags = 0;   // APE item flags; kept as read, 0 for new items and Vorbis items
};

class TTagItems {
public:
    // The first item with Key, or -1.
    int IndexOf(QByteArrayView Key) const;
    // The value of the first item with Key, empty when none.
    QByteArray Value(QByteArrayView Key) const;
    // A non-empty value replaces the first item's value (its key keeps its letter case) or adds
    // an item with the key in capitals; an empty value deletes the first item with Key.
    void Set(QByteArrayView Key, const QByteArray& Value);
    void Append(TTagItem Item) { FItems.append(std::move(Item)); }
    void Clear() { FItems.clear(); }

    const QList<TTagItem>& List() const { return FItems; }
    qsizetype Count() const { return FItems.size(); }

private:
    QList<TTagItem> FItems;
};
