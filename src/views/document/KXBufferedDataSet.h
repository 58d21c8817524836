#pragma once
// TBufferedKXDataSet: the editing copy of a document for a dialog. It shares everything with
// its parent except the buffered part, which it owns, and writes that part back in
// UpdateParent:
//   dsdTreePagesList  own tree pages (their changes broadcast with the copy as Data1) and own
//                     filters, both copied from the parent; written back in that order
//   dsdFilterList     own filters; written back as well
//   dsdFormatStrList  own user templates; written back as their joined text
//   dsdDataBase       a buffer catalogue over the given items (KXDataBaseBuffer.h)
// Column sets and, outside dsdFormatStrList, templates are not shared (nil). The copy owns its
// own empty rename-template list.
//
// Thread rules: main thread only.

#include "views/document/KXDataSet.h"

#include "items/KXIDLists.h"

#include <memory>

enum TDataSetBufferedData { dsdTreePagesList, dsdFilterList, dsdFormatStrList, dsdDataBase };

class TBufferedKXDataSet : public TCustomKXDocument
{
public:
    TBufferedKXDataSet(TKXDataSet& parent, TDataSetBufferedData bufferedData, const TDBFieldIDList& items = {});
    ~TBufferedKXDataSet() override;
    TBufferedKXDataSet(const TBufferedKXDataSet&) = delete;
    TBufferedKXDataSet& operator=(const TBufferedKXDataSet&) = delete;

    TDataSetBufferedData BufferedData() const { return FBufferedData; }
    void UpdateParent();

private:
    struct TOwnParts;
    TKXDataSet& FParent;
    TDataSetBufferedData FBufferedData;
    std::unique_ptr<TOwnParts> FOwn;
};
