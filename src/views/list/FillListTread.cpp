/*
 * Sorts the request's IDs, queues the rows to the receiver, then computes the group marks of that
 * order and queues them as a second result. Both phases share one request object, so the marks
 * describe the order FItems has after the sort. A stopped or failed sort ends the run before
 * anything is handed over, while a failed marking leaves the delivered rows standing.
 */
#include "views/list/FillListTread.h"

#include "catalogue/KXDataBase.h"
#include "views/models/KXGroupMarks.h"

#include <exception>

TFillListTread::TFillListTread(TKXDataBase& dataBase, std::shared_ptr<TFillRequest> request, QObject* receiver,
                               TApply apply)
    : FDataBase(dataBase), FRequest(std::move(request)), FReceiver(receiver), FApply(std::move(apply))
{
}

void TFillListTread::run()
{
    // The lock is held through both phases: a deletion waits for the marking, so the worker
    // never reads a record that was freed after the rows were handed over.
    const auto lock = FDataBase.ReadLock();
    try {
        SortItems();
    } catch (const std::exception&) {
        return; // the list keeps what it shows
    }
    // An aborted sort may leave FItems partly ordered, so this test must come before the
    // hand-over.
    if (FRequest->Terminated)
        return;
    HandOver(fpRows);
    try {
        MarkGroups();
    } catch (const std::exception&) {
        return; // the list works the marks out itself
    }
    if (!FRequest->MarksAbort && !FRequest->Marks.empty())
        HandOver(fpMarks);
}

void TFillListTread::HandOver(TPhase phase)
{
    // The queued call holds its own copies of the callback and the shared request, so both outlive
    // the thread.
    if (QObject* receiver = FReceiver.data())
        QMetaObject::invokeMethod(
            receiver, [apply = FApply, request = FRequest, phase] { apply(request, phase); }, Qt::QueuedConnection);
}

void TFillListTread::SortItems()
{
    TFillRequest& request = *FRequest;
    if (!request.DoSort)
        return;
    if (request.FSortField != fkxNull)
        FDataBase.ComplexSortIDList(request.FItems, request.FSortField, request.Terminated, request.FSortDirection);
    else if (!request.FormatStr.isEmpty())
        FDataBase.SortIDListByFmt(request.FItems, request.FormatStr, request.Terminated, request.FSortDirection);
}

void TFillListTread::MarkGroups()
{
    TFillRequest& request = *FRequest;
    if (!request.DoSort || (request.FSortField == fkxNull && request.FormatStr.isEmpty()))
        return;
    // The comparison has to use the same key as SortItems, or the groups would not follow the
    // sorted order.
    const TGroupEqual equal = request.FSortField != fkxNull ? FieldGroupEqual(FDataBase, request.FSortField)
                                                            : TemplateGroupEqual(FDataBase, request.FormatStr);
    bool allVisible = true;
    const TDBFieldIDList& items = request.FItems;
    request.Marks = ComputeGroupMarks(
        items,
        [&](int entry) {
            const bool visible = FDataBase.ItemVisible(items[size_t(entry)]);
            allVisible = allVisible && visible;
            return visible;
        },
        equal, request.MarksAbort);
    // One hidden entry makes this false, and so does an abort, since entries it did not reach were
    // not checked.
    request.MarksAllVisible = allVisible && !request.MarksAbort;
}
