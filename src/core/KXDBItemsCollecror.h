#pragma once
// TKXDBItemsCollecror: turns a list of catalogue items into groups by the text of one field
// (FieldAsString, single line), sorted by their titles; groups of at most OtherGroupCount items
// are pooled in the "other" group, reachable as GetItem(Count()). Items that the catalogue
// currently hides (hidden or censored items while those are not shown) take no part.
//
// So far it groups by a field only, by the field's text: without case (locale upper case) or
// with it; template and folder grouping are not here yet.
//
// Thread rules: runs on the thread that calls it; reads the catalogue without locking, so a
// worker holds the catalogue's read lock around Execute.

#include "KXFields.h"
#include "KXIDLists.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKXDataBase;

struct TCollectorItem
{
    QString Title; // the text of the group's first item
    TDBFieldIDList Data;
    int32_t ItemMaxIdx = 0; // the number of items
    int32_t levelLen = 0;
};
using PCollectorItem = TCollectorItem*;

class TKXDBItemsCollecror
{
public:
    // (max, current), as the catalogue's prFillCollector progress.
    using TProgressEvent = std::function<void(int32_t max, int32_t current)>;

    explicit TKXDBItemsCollecror(TKXDataBase& parentDataBase);

    void Execute(const TDBFieldIDList& items, TFields field, int32_t otherGroupCount, bool caseSens);
    void Clear();
    int32_t Count() const { return int32_t(FItems.size()); }
    PCollectorItem GetItem(int32_t index); // index == Count(): the other group
    PCollectorItem Other() { return &FOther; }
    TFields Field() const { return FField; }
    const TDBFieldIDList& FullItem() const { return FFullItem; }

    TProgressEvent OnProgress;

private:
    QString GroupKey(const QString& text) const;
    void ReportProgress(int32_t max, int32_t current);

    TKXDataBase& FParentDB;
    std::vector<std::unique_ptr<TCollectorItem>> FItems;
    TCollectorItem FOther;
    TFields FField = fkxNull;
    bool FCaseSens = false;
    TDBFieldIDList FFullItem;
};
