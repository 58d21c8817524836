/*
 * Decides which entries of a list a filter text keeps, under one setting held for the whole
 * process. The constructor turns text and setting into a filter and picks between two ways of
 * testing a record: plain string comparison in place, or the catalogue filter. Test does the work
 * for a range of entries, on the calling thread or in chunks on helpers, and writes one flag per
 * entry; Run wraps it for a whole list. BudgetFor belongs between construction and the first test.
 */
#include "views/list/KXListFilter.h"

#include "catalogue/KXDataBase.h"
#include "util/KXError.h"
#include "util/KXTaskGroup.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr size_t ChunkSize = 16384;
constexpr size_t SmallChunk = 512; // fewer entries are tested on the calling thread

} // namespace

TFieldSet DefaultListFilterFields()
{
    return {fkxArtist, fkxAlbum, fkxFilePath, fkxTitle, fkxGenre, fkxDate, fkxComment};
}

TListFilterSetting& ListFilterSetting()
{
    static TListFilterSetting setting{DefaultListFilterFields(), fmoContains, false};
    return setting;
}

void ChangeListFilterSetting(const TFieldSet& fields, int findMode, bool caseSens)
{
    TListFilterSetting& setting = ListFilterSetting();
    setting.Fields = fields;
    setting.CaseSens = caseSens;
    if (findMode >= fmInclude && findMode <= fmWholeWord)
        setting.Mode = uint8_t(findMode + fmoContains);
}

// Narrowing holds only if a longer text can match nothing its beginning missed: a value containing
// "abc" also contains "ab". An equality test breaks this, since "abc" fails for the text "ab" and
// matches one letter later.
bool ListFilterModeNarrows(uint8_t mode)
{
    return mode == fmoContains || mode == fmoBegins;
}

TKXListFilterPass::TKXListFilterPass(TKXDataBase& db, const QString& text, const TListFilterSetting& setting,
                                     const TFieldSet& columnFields)
    : FDataBase(db)
{
    const TFieldSet& fields = setting.Fields.empty() ? columnFields : setting.Fields;
    FFields = fields;
    FText = text;
    FMode = setting.Mode;
    FCase = setting.CaseSens ? Qt::CaseSensitive : Qt::CaseInsensitive;
    FInPlace = ListFilterModeNarrows(setting.Mode) && !text.contains(u'\r') && !text.contains(u'\n');
    for (TFields field : fields)
        FFilter.AddFrame(field, text, setting.Mode, setting.CaseSens, false);
    FFilter.SetRegExpPassBudget(RegExpBudget);
    try {
        FFilter.Refresh();
    } catch (const EKXError&) {
        // A pattern that does not compile leaves its frame without an expression: no match.
    }
}

void TKXListFilterPass::BudgetFor(size_t entries)
{
    // With 1,000,000 entries and 7 fields this gives 7,000,000 texts, so 7 s on top of the fixed
    // second.
    const auto texts = int64_t(entries) * int64_t(std::max<size_t>(FFields.size(), 1));
    FFilter.SetRegExpPassBudget(RegExpBudget + RegExpBudgetPerText * texts);
}

bool TKXListFilterPass::MatchesInPlace(TDBFieldID item) const
{
    // Visibility comes first, so that even an empty text keeps out records the catalogue hides.
    if (!FDataBase.ItemVisible(item))
        return false;
    if (FText.isEmpty())
        return true; // an empty text matches every record
    for (TFields field : FFields) {
        if (field >= fkxNull)
            return true;
        const QString value = FDataBase.FieldAsString(field, item, false);
        if (FMode == fmoContains ? value.contains(FText, FCase) : value.startsWith(FText, FCase))
            return true;
    }
    return false;
}

std::vector<char> TKXListFilterPass::Run(const TDBFieldIDList& items, const std::vector<char>* shownBefore) const
{
    std::vector<char> shown(items.size(), 0);
    // Chunks finished before the failure have already set flags; clearing them keeps a partial
    // result from being shown.
    if (!Test(items, 0, items.size(), shownBefore, shown))
        std::fill(shown.begin(), shown.end(), 0);
    return shown;
}

bool TKXListFilterPass::Test(const TDBFieldIDList& items, size_t from, size_t to, const std::vector<char>* shownBefore,
                             std::vector<char>& shown, TKXTaskGroup* group) const
{
    to = std::min(to, items.size());
    if (from >= to)
        return true;
    // Flags are looked up by entry index, so a vector of another length is ignored and the whole
    // range is tested.
    const bool narrowing = shownBefore && shownBefore->size() == items.size();
    std::atomic<bool> failed{false};
    auto testChunk = [&](size_t first, size_t last, bool locked) {
        std::shared_lock<TKXCatalogueLock> lock;
        if (locked)
            lock = FDataBase.ReadLock();
        // The flag is only a hint to stop early and guards no other data, so relaxed order is
        // enough.
        for (size_t entry = first; entry < last && !failed.load(std::memory_order_relaxed); ++entry) {
            const TDBFieldID item = items[entry];
            // Chunks cover separate entries, and a vector of char lets threads write different
            // elements without a lock; a vector of bool would not.
            shown[entry] = 0;
            if (item && (!narrowing || (*shownBefore)[entry]))
                shown[entry] = (FInPlace ? MatchesInPlace(item) : FFilter.CalculateOR(FDataBase, item)) ? 1 : 0;
        }
    };
    try {
        const int helpers = group ? group->Helpers() : TKXTaskGroup::MachineHelpers();
        if (to - from <= SmallChunk || helpers == 0) {
            testChunk(from, to, false);
        } else {
            // A few chunks per thread, so that threads that finish early take over.
            const size_t chunk = std::clamp((to - from) / (size_t(helpers + 1) * 3), SmallChunk, ChunkSize);
            std::unique_ptr<TKXTaskGroup> own;
            if (!group) {
                own = std::make_unique<TKXTaskGroup>(helpers);
                group = own.get();
            }
            for (size_t first = from; first < to; first += chunk) {
                const size_t last = std::min(to, first + chunk);
                // The bounds are copied because they change with the loop; the rest is captured by
                // reference, so Wait has to return before these locals go away.
                group->Run([&, first, last] {
                    try {
                        testChunk(first, last, true);
                    } catch (...) {
                        // Set before rethrowing, so that chunks still running stop at their next
                        // entry.
                        failed = true;
                        throw;
                    }
                });
            }
            group->Wait();
        }
    } catch (const EKXError&) {
        return false; // the regular expressions ran out of the pass's time
    }
    return true;
}
