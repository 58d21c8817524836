#pragma once
// The tags of MP4 files, read only: the items of "moov/udta/meta/ilst", each holding a "data"
// atom whose contents are a 32-bit type (low 16 bits: 0 binary, 1 UTF-8 text, 21 integer), a
// 32-bit locale and the value.
//
//   field     item   value
//   track     trkn   track number (16-bit BE at value offset 2), "/" and the total (offset 4)
//                    when it is not 0
//   title     ©nam   text            comment   ©cmt   text
//   artist    ©ART   text            genre     ©gen   text; without it the standard genre
//   album     ©alb   text                             number of "gnre" (ID3v1 number + 1)
//   year      ©day   text            composer  ©wrt   text
//   encoder   ©too   text
//
// The items ©grp, disk, cpil, tmpo, covr and the freeform "----" are kept in Items but give
// no field. The plug-in does not write MP4 files: saving and removing report that they did not
// happen and leave the file alone.
//
// Thread rules: an object belongs to one audio file and one thread.

#include "Mp4Atoms.h"
#include "TagBase.h"

#include <vector>

struct TMp4Item {
    QByteArray Key;      // 4 bytes
    uint16_t DataType = 0;
    uint32_t DataSize = 0;
    QByteArray Data;     // the "data" atom's contents: type, locale, value
};

class TTagMp4 : public TTagBase {
public:
    TTagMp4();

    void SetField(TTagField Field, const QByteArray& Utf8) override;
    void ResetTag() override;
    bool CanSave() const override { return false; }

    // The item's value as text by its type: UTF-8 text, the number forms of trkn, disk, gnre,
    // tmpo and cpil; empty for anything else.
    static QByteArray ItemText(const TMp4Item& Item);
    const TMp4Item* Item(const char* Key) const;

    // Reads the tag from an atom list the caller has built of File already.
    bool ReadFromAtoms(const TMp4Source& Source, const TMp4AtomList& Atoms);

    std::vector<TMp4Item> Items;

protected:
    bool DoRead(const TFileHandle& File) override;
    bool DoSave(const QByteArray& Name) override;
    bool DoRemove(const QByteArray& Name) override;

private:
    bool ReadItems(const TMp4Source& Source, const TMp4AtomList& Atoms);
};
