#pragma once
// Shared by the catalogue's field tests: adding a file by path, and the changed-field sets a
// catalogue broadcasts while a recorder lives.

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"

#include <vector>

inline TDBFieldID Add(TKXDataBase& db, const QString& path)
{
    TKXMultiQueryParam query;
    return db.AddFile(path, query);
}

// Records every changed-field broadcast, or only those of one catalogue when given one.
class TFieldChangeRecorder : public TKXDBControlsNotificator
{
public:
    TFieldChangeRecorder() = default;
    explicit TFieldChangeRecorder(const TKXDataBase& db) : FDB(&db) {}
    void KXDB_Notify(TKXDataBase* sender, uint32_t reason, void* data1, void*) override
    {
        if (reason == kxnFieldsChanged && (!FDB || sender == FDB))
            Sets.push_back(*static_cast<TFieldSet*>(data1));
    }
    bool Recorded(TFields field) const
    {
        for (const TFieldSet& set : Sets)
            if (FieldSetIndexOf(set, field) >= 0)
                return true;
        return false;
    }
    std::vector<TFieldSet> Sets;

private:
    const TKXDataBase* FDB = nullptr;
};
