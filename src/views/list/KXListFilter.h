#pragma once
// The type-to-filter of the catalogue lists: the filter setting that every list of the program
// shares (fields searched, comparison, case) and one filtering pass over a list's entries.
//
// A pass builds a string filter with one frame per field (the shared fields, or, when that set
// is empty, every field column of the list; template columns never), and keeps an entry when
// the catalogue shows its record and at least one frame matches. Typing more at the end of the
// text in the "contains" and "begins with" modes narrows: only the entries still shown are
// tested again. The other modes test every entry on every keystroke.
//
// A user-typed regular expression that does not compile matches nothing; one that backtracks
// without end is stopped by the per-match limits of the expression and by the pass's time
// budget, after which the pass shows nothing instead of holding the window.
//
// A list runs a pass through its entries a slice at a time (TKXListFilterRun, Test over a
// range of entries), showing the first screenful of rows at once.
//
// Thread rules: the setting, Run and Test on the main thread; they spread the tests over
// helper threads that read the catalogue under its read lock.

#include "browse/KXFilters.h"
#include "browse/KXFinder.h"
#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

class TKXDataBase;
class TKXTaskGroup;

struct TListFilterSetting
{
    TFieldSet Fields;           // ListFilterFields
    uint8_t Mode = fmoContains; // ListFilterMode: TFinderWorkMode + 2
    bool CaseSens = false;      // ListFilterCaseSens
};

// Artist, Album, FilePath, Title, Genre, Date, Comment: the fields at program start.
TFieldSet DefaultListFilterFields();
TListFilterSetting& ListFilterSetting();
// The settings dialog's result: takes the fields and the case, and the mode when findMode is
// a TFinderWorkMode (another value leaves the mode). Refilters nothing.
void ChangeListFilterSetting(const TFieldSet& fields, int findMode, bool caseSens);
// Whether a filter text in this mode may narrow the rows of the previous text.
bool ListFilterModeNarrows(uint8_t mode);

class TKXListFilterPass
{
public:
    static constexpr std::chrono::milliseconds RegExpBudget{1000};
    // What a pass over many entries may spend beyond RegExpBudget per field text it tests: a
    // fixed budget runs out on a plain pattern over a million records on a busy machine.
    static constexpr std::chrono::nanoseconds RegExpBudgetPerText{1000};

    // columnFields: the list's field columns, used when the shared field set is empty.
    TKXListFilterPass(TKXDataBase& db, const QString& text, const TListFilterSetting& setting,
                      const TFieldSet& columnFields);

    bool HasFrames() const { return FFilter.Count() > 0; }
    // Gives the regular expressions of a pass over entries entries their time (before the
    // first test).
    void BudgetFor(size_t entries);
    // One flag per entry of items. With shownBefore (narrowing: one flag per entry), an entry
    // that was hidden stays hidden without a test.
    std::vector<char> Run(const TDBFieldIDList& items, const std::vector<char>* shownBefore = nullptr) const;
    // Run over the entries from..to-1 only, into their flags of shown (one per entry of
    // items); a large range is spread over the helpers of group (or of a group of its own).
    // False when the regular expressions ran out of the pass's time: then nothing of the pass
    // may be shown.
    bool Test(const TDBFieldIDList& items, size_t from, size_t to, const std::vector<char>* shownBefore,
              std::vector<char>& shown, TKXTaskGroup* group = nullptr) const;

private:
    // Modes "contains" and "begins with" of a one-line text compare in place, without the
    // upper-cased copy of every field text the catalogue filter makes: typing stays quick.
    bool MatchesInPlace(TDBFieldID item) const;

    TKXDataBase& FDataBase;
    TKXFilterStr FFilter;
    bool FInPlace = false;
    QString FText;
    uint8_t FMode = 0;
    Qt::CaseSensitivity FCase = Qt::CaseInsensitive;
    TFieldSet FFields;
};
