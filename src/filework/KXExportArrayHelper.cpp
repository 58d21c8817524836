/*
 * Lends catalogue items to a plug-in as records and takes its changes back. The constructor fills
 * FRecords and the copies in FBufArray, then enters the helper in Live(); ReleaseFlag strikes the
 * flag off and queues Finish, which writes back and deletes the helper. The two sets in Live() are
 * shared between threads under its Lock: All tells whether a helper still exists, Lent whether its
 * flag may still be released.
 */
#include "filework/KXExportArrayHelper.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXHostCallBack.h"
#include "util/LogFile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// Every helper that exists, and those whose flag is not yet released.
struct TLiveHelpers
{
    std::mutex Lock;
    std::unordered_set<void*> All;
    std::unordered_set<const TKXFinalFlag*> Lent;
};

TLiveHelpers& Live()
{
    static TLiveHelpers live;
    return live;
}

} // namespace

TKXExportArrayHelper* TKXExportArrayHelper::Create(TKXDataBase& parent, const TDBFieldIDList& itemList, int focus)
{
    return new TKXExportArrayHelper(parent, itemList, focus);
}

TKXExportArrayHelper::TKXExportArrayHelper(TKXDataBase& parent, const TDBFieldIDList& itemList, int focus)
    : FParent(parent), ExportHelper(&parent, 0), FItems(&parent, idumSetToNull, itemList)
{
    FFinalFlag.Base.Release = &TKXExportArrayHelper::ReleaseFlag;
    FFinalFlag.Owner = this;
    std::memset(static_cast<void*>(&FExportArray), 0, sizeof FExportArray);
    // Null entries let the cleanup below see how far the loop came.
    FRecords.assign(itemList.size(), nullptr);
    FBufArray.assign(itemList.size(), nullptr);
    try {
        parent.BeginUpdate();
        for (size_t i = 0; i < itemList.size(); ++i) {
            FRecords[i] = ExportHelper.NewExportData(itemList[i]);
            FBufArray[i] = static_cast<PKXExportData>(KXHostAlloc(sizeof(TKXExportData)));
            std::memcpy(static_cast<void*>(FBufArray[i]), FRecords[i], sizeof(TKXExportData));
        }
        parent.EndUpdate();
    } catch (...) {
        parent.EndUpdate();
        // No destructor runs after a throwing constructor, so the records are freed here. If
        // KXHostAlloc throws at item 3, items 0 to 2 have record and copy, item 3 only its record.
        for (size_t i = 0; i < FRecords.size(); ++i) {
            if (FBufArray[i] == nullptr)
                TKXExportDataTools::DisposeData(FRecords[i]);
            else
                TKXExportDataTools::DisposeExportDataWBuffer(FRecords[i], FBufArray[i]);
        }
        throw;
    }
    FExportArray.Items = FRecords.data();
    FExportArray.Count = uint32_t(FRecords.size());
    FExportArray.FinalFlag = &FFinalFlag.Base;
    // WriteBack ignores counts of 0 or less, so nothing is taken back unless the plug-in sets a
    // positive count.
    FExportArray.CancelCount = -1;
    FExportArray.Focus = focus;
    // Registered last, so a constructor that throws leaves no entry behind.
    std::lock_guard lock(Live().Lock);
    Live().All.insert(this);
    Live().Lent.insert(&FFinalFlag.Base);
}

TKXExportArrayHelper::~TKXExportArrayHelper()
{
    for (size_t i = 0; i < FRecords.size(); ++i)
        TKXExportDataTools::DisposeExportDataWBuffer(FRecords[i], FBufArray[i]);
    std::lock_guard lock(Live().Lock);
    Live().All.erase(this);
    Live().Lent.erase(&FFinalFlag.Base);
}

int TKXExportArrayHelper::LiveCount()
{
    std::lock_guard lock(Live().Lock);
    return int(Live().All.size());
}

void TKXExportArrayHelper::ReleaseFlag(TKXFinalFlag* flag)
{
    {
        // The erase is test and claim in one step: of two simultaneous releases only one gets past
        // it. The flag is looked up by address alone, so one whose helper is gone is not read.
        std::lock_guard lock(Live().Lock);
        if (Live().Lent.erase(flag) == 0)
            return; // released before, or not one of ours
    }
    // Base is the first member of TFlag, so both have the same address.
    TKXExportArrayHelper* helper = reinterpret_cast<TFlag*>(flag)->Owner;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so the work is done on the
    // calling thread.
    if (app == nullptr) {
        helper->Finish();
        return;
    }
    // After the plug-in's call has returned, on the main thread.
    QMetaObject::invokeMethod(
        app,
        [helper] {
            {
                std::lock_guard lock(Live().Lock);
                if (Live().All.count(helper) == 0)
                    return; // freed meanwhile by FreeAbandoned
            }
            // Called after the lock is released, because the destructor takes the same mutex,
            // which is not recursive.
            helper->Finish();
        },
        Qt::QueuedConnection);
}

void TKXExportArrayHelper::Finish()
{
    try {
        WriteBack();
    } catch (...) {
        // the records are freed all the same
        LogTrace(QStringLiteral("TKXExportArrayHelper.Finish: исключение при записи изменений в каталог пропущено"));
    }
    // The helper is gone after this, so callers of Finish must not touch it again.
    delete this;
}

void TKXExportArrayHelper::WriteBack()
{
    const int count = FExportArray.CancelCount;
    if (count <= 0 || FItems.Count() == 0)
        return;
    FParent.BeginUpdate();
    try {
        // The plug-in writes CancelCount, so it is bounded by both lists: a count of 5 for 3 items
        // takes back 3. A deleted item keeps its slot as null, so i means the same item in all
        // three lists.
        for (int i = 0; i < count && i < FItems.Count() && size_t(i) < FRecords.size(); ++i) {
            const TDBFieldID id = FItems.Items(i);
            if (id != nullptr)
                ExportHelper.UpdateItemDataFrom(id, *FRecords[size_t(i)], *FBufArray[size_t(i)]);
        }
    } catch (...) {
        FParent.EndUpdate();
        throw;
    }
    FParent.EndUpdate();
}

void TKXExportArrayHelper::FreeAbandoned(TKXDataBase* parent)
{
    // Collected first and deleted after the lock ends: the destructor locks the same mutex and
    // erases from the set being walked.
    std::vector<TKXExportArrayHelper*> mine;
    {
        std::lock_guard lock(Live().Lock);
        for (void* entry : Live().All) {
            auto* helper = static_cast<TKXExportArrayHelper*>(entry);
            if (&helper->FParent == parent)
                mine.push_back(helper);
        }
    }
    for (TKXExportArrayHelper* helper : mine)
        delete helper;
}
