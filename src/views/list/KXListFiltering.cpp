// The filter of TKXList: the list's own text and the setting it shares with every list.
#include "views/list/KXList.h"

#include "views/list/KXListFilter.h"
#include "views/list/KXListFilterFrame.h"

void TKXList::SetFilterStr(const QString& text)
{
    FFilter = text;
    ApplyFilter(true);
    TVTHighLightOptions* highlight = HighLightOptions();
    if (!highlight)
        return;
    const TListFilterSetting& setting = ListFilterSetting();
    const bool needed = setting.Mode == fmoContains || setting.Mode == fmoBegins || setting.Mode == fmoEquals;
    highlight->SetHighLightText(text);
    if (needed) {
        highlight->SetCaseSens(setting.CaseSens);
        highlight->SetFirstOnly(setting.Mode == fmoBegins);
    }
    highlight->SetNeedHighLight(needed);
}

TFieldSet TKXList::FilterFields() const
{
    return ListFilterSetting().Fields;
}

void TKXList::SetFilterFields(const TFieldSet& fields)
{
    ListFilterSetting().Fields = fields;
    FOldFilter.clear();
    ApplyFilter(true);
}

uint8_t TKXList::FilterMode() const
{
    return ListFilterSetting().Mode;
}

void TKXList::SetFilterMode(uint8_t mode)
{
    ListFilterSetting().Mode = mode;
    FOldFilter.clear();
    ApplyFilter(true);
}

bool TKXList::FilterCaseSens() const
{
    return ListFilterSetting().CaseSens;
}

void TKXList::SetFilterCaseSens(bool value)
{
    ListFilterSetting().CaseSens = value;
    FOldFilter.clear();
    ApplyFilter(true);
}

void TKXList::ChangeFilterSetings(const TFieldSet& fields, int findMode, bool caseSens)
{
    ChangeListFilterSetting(fields, findMode, caseSens);
}

TFieldSet TKXList::ColumnFields() const
{
    TFieldSet fields;
    for (const TKXListColumn& column : FColSet)
        if (column.Field >= 0 && column.Field < fkxNull)
            fields.push_back(TFields(column.Field));
    return fields;
}

QWidget* TKXList::FilterField() const
{
    auto* typing = static_cast<TListTypeToFilter*>(FTypeToFilter);
    return typing ? typing->Box() : nullptr;
}
