/*
 * Keeps the waiting requests in one list per operation kind, indexed directly by the kind's value.
 * Both AddToQue methods look for an entry with GetQue before making one, so a list holds at most
 * one request per document. Paths stay in case-insensitive order, which lets adding and removing
 * use a binary search.
 */
#include "filework/ui/KXUpdaterQue.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXViewServices.h"

#include <algorithm>

namespace {

// Gives the index of the first entry that does not sort before the path, or the list size if there
// is none: for "B" in {"A", "c"} it is 1. The list must already be in this order.
int LowerBound(const QStringList& files, const QString& path)
{
    const auto at = std::lower_bound(files.begin(), files.end(), path, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return int(at - files.begin());
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The document must not be null, since its database is taken here for the ID list.
TUpdaterQueItem::TUpdaterQueItem(TCustomKXDataSet* dataSet, TUpdateOpCode opCode)
    : FDataSet(dataSet), FUpdateOpCode(opCode), FDBItems(&dataSet->DataBase(), idumDelete)
{
}

// Inserting at the found position keeps the order LowerBound depends on. A path that differs only
// in case is skipped, so the first spelling stays.
void TUpdaterQueItem::AddFiles(const QStringList& files)
{
    for (const QString& path : files) {
        const int at = LowerBound(FFiles, path);
        if (at < FFiles.size() && SameText(FFiles.at(at), path))
            continue;
        FFiles.insert(at, path);
    }
}

void TUpdaterQueItem::RemoveFiles(const QStringList& files)
{
    for (const QString& path : files) {
        const int at = LowerBound(FFiles, path);
        if (at < FFiles.size() && SameText(FFiles.at(at), path))
            FFiles.removeAt(at);
    }
}

void TUpdaterQue::AddToQue(TCustomKXDataSet* dataSet, const QStringList& files, TKXAddFilesOptions options,
                           const QString& filter, TUpdateOpCode opCode)
{
    TUpdaterQueItem* item = GetQue(dataSet, opCode);
    if (!item)
        item = FQueLists[opCode].emplace_back(std::make_unique<TUpdaterQueItem>(dataSet, opCode)).get();
    item->AddFiles(files);
    item->FFilter = filter;
    item->FOptions = options;
}

void TUpdaterQue::AddToQue(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TUpdateOpCode opCode)
{
    TUpdaterQueItem* item = GetQue(dataSet, opCode);
    if (!item)
        item = FQueLists[opCode].emplace_back(std::make_unique<TUpdaterQueItem>(dataSet, opCode)).get();
    for (TDBFieldID id : ids)
        if (item->FDBItems.IndexOf(id) < 0)
            item->FDBItems.Add(id);
    // Tag requests carry neither a filter nor add options.
    item->FFilter.clear();
    item->FOptions = 0;
}

// The request may be freed here, so a pointer obtained from GetQue earlier must not be used
// afterwards.
void TUpdaterQue::DoneFiles(TCustomKXDataSet* dataSet, const QStringList& files, TUpdateOpCode opCode)
{
    TUpdaterQueItem* item = GetQue(dataSet, opCode);
    if (!item)
        return;
    item->RemoveFiles(files);
    if (item->FFiles.isEmpty())
        Remove(item);
}

void TUpdaterQue::DoneFiles(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TUpdateOpCode opCode)
{
    if (TUpdaterQueItem* item = GetQue(dataSet, opCode))
        item->FDBItems.DeleteItems(ids);
}

// Searches all the lists by address, so the caller need not know the kind; the pointer is dead
// after the call.
void TUpdaterQue::Remove(TUpdaterQueItem* item)
{
    for (TUpdaterQueList& list : FQueLists)
        std::erase_if(list, [item](const auto& entry) { return entry.get() == item; });
}

TUpdaterQueItem* TUpdaterQue::GetQue(TCustomKXDataSet* dataSet, TUpdateOpCode opCode) const
{
    for (const auto& item : FQueLists[opCode])
        if (item->FDataSet == dataSet)
            return item.get();
    return nullptr;
}

// Requests hold a plain pointer to the document. Without this call RestartQueued could start a run
// on one that no longer exists.
void TUpdaterQue::DataSetDestroyed(TCustomKXDataSet* dataSet)
{
    for (TUpdaterQueList& list : FQueLists)
        std::erase_if(list, [dataSet](const auto& entry) { return entry->FDataSet == dataSet; });
}

void TUpdaterQue::Clear()
{
    for (TUpdaterQueList& list : FQueLists)
        list.clear();
}

TUpdaterQue& UpdaterQue()
{
    static TUpdaterQue que;
    return que;
}
