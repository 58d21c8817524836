#pragma once
// The APE tag at the end of a file (in front of an ID3v1 tag and its Lyrics3 block, which stay
// behind it). Versions 1000 and 2000 are read; the tag is written with the version 1000
// footer and no header. Items are kept by key in file order with their flags; binary items
// (cover art and the like) are written back untouched.
//
// Footer as written (32 bytes, numbers little-endian):
//   0  8  "APETAGEX"
//   8  4  version 1000
//   12 4  tag size: 32 plus the bytes of all items
//   16 4  item count
//   20 4  flags 0 (no header)
//   24 8  zero
// Item: value size (4), flags (4), key, a zero byte, the value. Flag bit 31 of a footer read
// from a file says a 32-byte header stands in front of the items.
//
// Thread rules: as TTagBase.

#include "TagBase.h"
#include "TagItems.h"

class TTagAPE : public TTagBase {
public:
    TTagAPE();

    QByteArray GetField(TTagField Field) const override;
    void SetField(TTagField Field, const QByteArray& Utf8) override;
    void ResetTag() override;

    // The value of the first item with that key ("CUESHEET"), empty when none.
    QByteArray GetItem(QByteArrayView Key) const { return Items.Value(Key); }

    // Items and footer as written for the current items.
    QByteArray BuildTag() const;

    TTagItems Items;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    void ReadItems(const TByteView& Stored, uint32_t Count);
};
