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
    try {
        const auto lock = FDataBase.ReadLock();
        SortItems();
        MarkGroups();
    } catch (const std::exception&) {
        return; // the list keeps what it shows
    }
    if (FRequest->Terminated)
        return;
    QObject* receiver = FReceiver.data();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(receiver, [apply = FApply, request = FRequest] { apply(request); }, Qt::QueuedConnection);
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
        equal, request.Terminated);
    request.MarksAllVisible = allVisible && !request.Terminated;
}
