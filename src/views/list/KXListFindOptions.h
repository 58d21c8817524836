#pragma once
// What a search in a catalogue list looks for (TFindReplaceOptions, filled by the find dialog)
// and how the list highlights what it found (TKXListHighLightOptions): besides the base's
// text and case, the fields whose columns may show the highlight. In editor mode with
// "selection only" a cell shows it only when its row and its column are selected; template
// columns never show it.
//
// Thread rules: main thread only.

#include "items/KXFields.h"
#include "views/list/VTHighLightOptions.h"

#include <QString>

struct TBinFindReplaceOptions
{
    bool FromCursor = false;
    bool SelOnly = false;
    bool WholeWord = false;
    bool CaceSens = false;
    bool DoReplace = false;
    bool ReplacePromt = false;
};

struct TFindReplaceOptions
{
    TBinFindReplaceOptions BinOpt;
    QString FindString;
    QString ReplaceString;
};

class TKXList;

class TKXListHighLightOptions : public TVTHighLightOptions
{
public:
    explicit TKXListHighLightOptions(TKXList* list);

    const TFieldSet& HighLightColumns() const { return FHighLightColumns; }
    void SetHighLightColumns(const TFieldSet& fields);

    bool NodeNeedsHighLight(const QModelIndex& index) const override;
    bool NodeHighLightSelected(const QModelIndex& index) const override;

private:
    TKXList* FList;
    TFieldSet FHighLightColumns;
};
