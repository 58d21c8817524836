/*
 * Supplies equality tests for neighbouring entries, from the catalogue's field comparison or from
 * rendered template texts, and turns their answers into one mark byte per entry. ComputeGroupMarks
 * passes the previous visible entry first, so the template test usually finds that text still in
 * its cache. The template test keeps a pointer to the catalogue, which must outlive it.
 */
#include "views/models/KXGroupMarks.h"

#include "catalogue/KXDataBase.h"
#include "views/models/KXListModel.h"

#include <exception>
#include <memory>

TGroupEqual FieldGroupEqual(const TKXDataBase& db, TFields field)
{
    return db.GetEqFnc(StripFieldFlag(field), true);
}

TGroupEqual TemplateGroupEqual(const TKXDataBase& db, const QString& templ)
{
    struct TLastText
    {
        TDBFieldID Item = nullptr;
        QString Text;
    };
    // Shared, so that copies of the returned function work on one cache.
    auto last = std::make_shared<TLastText>();
    const TKXDataBase* catalogue = &db;
    auto textOf = [catalogue, templ, last](TDBFieldID item) {
        if (item != last->Item) {
            last->Item = nullptr; // a render that raises leaves no stale text behind
            last->Text = catalogue->Format(templ, item);
            last->Item = item;
        }
        return last->Text;
    };
    return [textOf](TDBFieldID previous, TDBFieldID current) {
        // Copied out first, because rendering the current item overwrites the cached text.
        const QString before = textOf(previous);
        return textOf(current) == before;
    };
}

std::vector<uint8_t> ComputeGroupMarks(const TDBFieldIDList& items, const std::function<bool(int entry)>& visible,
                                       const TGroupEqual& equal, const bool& abortFlag)
{
    std::vector<uint8_t> marks(items.size(), 0);
    int previous = -1;
    uint8_t running = 0;
    // An abort leaves the remaining entries at 0.
    for (int entry = 0; entry < int(items.size()) && !abortFlag; ++entry) {
        if (!visible(entry))
            continue;
        if (previous >= 0) {
            bool same = true;
            try {
                same = equal(items[size_t(previous)], items[size_t(entry)]);
            } catch (const std::exception&) {
                same = true; // one row that cannot be compared stays in the group
            }
            if (!same) {
                // For visible values A A B B C the bytes end as 0, 4, 3, 6, 1.
                running ^= kxgmOddGroup;
                marks[size_t(previous)] |= kxgmGroupEnd;
                running |= kxgmGroupStart;
            }
            marks[size_t(entry)] = running;
            running &= uint8_t(~(kxgmGroupStart | kxgmGroupEnd));
        }
        previous = entry;
    }
    return marks;
}
