/*
 * Passes catalogue broadcasts to the ears, which register themselves in their constructor and
 * leave in their destructor. The shared list offers a broadcast to the registered ears, and the
 * ear decides by its document whether OnNotify is called.
 */
#include "views/document/KXDBEar.h"

#include "views/document/KXDataSet.h"

#include "catalogue/KXNotifications.h"

#include <algorithm>
#include <vector>

namespace {

class TKXEarNotificationList : public TKXDBControlsNotificator
{
public:
    void Add(TKXDBEar* ear) { FEars.push_back(ear); }
    void Remove(TKXDBEar* ear) { std::erase(FEars, ear); }

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override
    {
        // An ear may go or come while it hears: walk a copy, skipping ears gone meanwhile.
        const std::vector<TKXDBEar*> ears = FEars;
        for (TKXDBEar* ear : ears) {
            // Compares the pointer only, as an ear destroyed meanwhile must not be touched.
            if (std::find(FEars.begin(), FEars.end(), ear) == FEars.end())
                continue;
            try {
                ear->KXDB_Notify(dataBase, reason, data1, data2);
            } catch (...) {
            }
        }
    }

private:
    std::vector<TKXDBEar*> FEars;
};

TKXEarNotificationList& EarNotificationList()
{
    static TKXEarNotificationList list;
    return list;
}

} // namespace

TKXDBEar::TKXDBEar()
{
    EarNotificationList().Add(this);
}

TKXDBEar::~TKXDBEar()
{
    EarNotificationList().Remove(this);
}

void TKXDBEar::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // The null test on DataSet comes first because the comparison calls into it; OnNotify may be
    // empty.
    if (DataSet != nullptr && OnNotify && dataBase == DataSet->DocumentDataBase())
        OnNotify(dataBase, reason, data1, data2);
}
