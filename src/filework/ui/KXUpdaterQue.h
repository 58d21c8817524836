#pragma once
// TUpdaterQue: the requests for update runs of a kind whose run slot is busy. A request holds
// the paths (add kinds) or the item IDs (tag kinds) that wait for the next run of that kind on
// one document; a new request of the same document and kind merges into the waiting one, and
// its filter and options replace the earlier ones (the last request wins). Paths are kept
// sorted without regard to case, each once; item IDs follow the catalogue's deletions.
//
// Thread rules: main thread only.

#include "catalogue/KXDBIDLists.h"
#include "filework/KXUpdateRun.h"

#include <QStringList>

#include <memory>
#include <vector>

enum TUpdateOpCode : uint8_t { ucAddFiles, ucDeadRemove, ucReadTag, ucWriteTag, ucSilentAddFiles };
constexpr int UpdateOpCodeCount = 5;

class TUpdaterQueItem
{
public:
    TUpdaterQueItem(TCustomKXDataSet* dataSet, TUpdateOpCode opCode);

    TCustomKXDataSet* FDataSet;
    TUpdateOpCode FUpdateOpCode;
    QStringList FFiles;
    TDBIDList FDBItems;
    QString FFilter;
    TKXAddFilesOptions FOptions = 0;

    void AddFiles(const QStringList& files);
    void RemoveFiles(const QStringList& files);
};

using TUpdaterQueList = std::vector<std::unique_ptr<TUpdaterQueItem>>;

class TUpdaterQue
{
public:
    void AddToQue(TCustomKXDataSet* dataSet, const QStringList& files, TKXAddFilesOptions options,
                  const QString& filter, TUpdateOpCode opCode);
    void AddToQue(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TUpdateOpCode opCode);
    // Removes the paths; a request left without paths is freed.
    void DoneFiles(TCustomKXDataSet* dataSet, const QStringList& files, TUpdateOpCode opCode);
    // Removes the IDs; the request stays, even when empty.
    void DoneFiles(TCustomKXDataSet* dataSet, const TDBFieldIDList& ids, TUpdateOpCode opCode);
    // Frees one request.
    void Remove(TUpdaterQueItem* item);

    TUpdaterQueItem* GetQue(TCustomKXDataSet* dataSet, TUpdateOpCode opCode) const;
    const TUpdaterQueList& GetQueList(TUpdateOpCode opCode) const { return FQueLists[opCode]; }

    // The document goes: its requests go with it.
    void DataSetDestroyed(TCustomKXDataSet* dataSet);
    void Clear();

private:
    TUpdaterQueList FQueLists[UpdateOpCodeCount];
};

// The program's one queue.
TUpdaterQue& UpdaterQue();
