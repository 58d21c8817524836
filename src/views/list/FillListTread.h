#pragma once
// TFillListTread: the worker that sorts a list's new filling away from the main thread. It
// works on its own copy of the IDs under the catalogue's read lock, sorts them by a field or
// by the rendered text of a template and hands the rows to its list on the main thread; then
// it works out the group marks of that order and hands them over too, so that the rows show
// before the marks are ready. The list applies a result only while the request is
// its current one and was not told to stop; a newer filling tells the older worker to stop,
// which also cuts its sort short. A sort that raises ends the worker without a result.
//
// The hand-over is queued, never blocking: a list that waits for its worker on the main thread
// (KillFillThread with waiting) therefore cannot deadlock, and the result that is still queued
// for a stopped request is dropped when it arrives.
//
// Thread rules: the request's fields are written on the main thread before the worker starts
// and read by the worker; only Terminated changes later (main thread), and the sort reads it
// as its abort flag.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomDBPlayList;
class TKXDataBase;
class QObject;

struct TFillRequest
{
    TDBFieldIDList FItems;
    uint8_t FItemType = 0;
    TCustomDBPlayList* FData = nullptr;
    TFields FSortField = fkxNull;
    int FSortDirection = 1;
    QString FTitle;
    int FImageIndex = 0;
    QString FormatStr; // the template of a template sort column
    TDBFieldID FItemToSel = nullptr;
    bool DoSort = true;
    bool Terminated = false; // told to stop; the sort's abort flag
    bool MarksAbort = false; // the marks are no longer wanted; the marking's abort flag

    // Filled by the worker: the group marks of the sorted order over the entries the catalogue
    // lets a list show, and whether that was every entry.
    std::vector<uint8_t> Marks;
    bool MarksAllVisible = false;
};

class TFillListTread : public QThread
{
    Q_OBJECT
public:
    enum TPhase { fpRows, fpMarks };
    using TApply = std::function<void(const std::shared_ptr<TFillRequest>& request, TPhase phase)>;

    // apply runs on the main thread, in the context of receiver (dropped when it is gone).
    TFillListTread(TKXDataBase& dataBase, std::shared_ptr<TFillRequest> request, QObject* receiver, TApply apply);

    const std::shared_ptr<TFillRequest>& Request() const { return FRequest; }

protected:
    void run() override;

private:
    void SortItems();
    void MarkGroups();
    void HandOver(TPhase phase);

    TKXDataBase& FDataBase;
    std::shared_ptr<TFillRequest> FRequest;
    QPointer<QObject> FReceiver;
    TApply FApply;
};
