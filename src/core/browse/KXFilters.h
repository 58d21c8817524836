#pragma once
// Catalogue filters: a named list of conditions ("frames") on the fields of an item. A list,
// a tree page or the add run shows or takes only the items that pass the filter chosen for it.
//
// A frame tests one field by its mode; the matcher is chosen by the field's data type, and a
// mode of another data type (or an unknown mode) always matches:
//   0 integer MinValue <= v <= MaxValue      1 integer v >= MaxValue
//   2 text contains a line                   3 text begins with a line
//   4 text is similar to a line               5 trimmed text equals a trimmed line
//   6 a line's regular expression matches     7 every word of a line occurs as a whole word
//   8 date StartDate <= v <= EndDate          9 date v >= StartDate
//   10 date v >= (moment of the last Refresh) - StartDate days
// The lines of StringValue are tried in order, the first that matches wins. A frame on a code
// that names no field (from a damaged file) always matches.
//
// Lifecycle: Refresh prepares the frames (value lines, upper-casing, compiled expressions) and
// must follow every change of them before the filter is evaluated. A pattern that does not
// compile makes Refresh raise EKXError naming the filter; that frame's line then never matches.
//
// A pass is the evaluations that follow one Refresh. Each regular-expression match has its own
// limits (TKXRegExp); the pass as a whole has a time budget for its regular expressions
// (RegExpPassBudget, summed over the threads that evaluate): a pattern that backtracks on every
// item would otherwise hold the list for hours. Past the budget every evaluation of the pass
// raises EKXError naming the filter and the pattern, so the pass ends at once.
//
// Thread rules: a refreshed filter may be evaluated by several threads at once (each reading
// the catalogue as its rules allow); it must not be changed or refreshed meanwhile.

#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TKXDataBase;
class TKXRegExp;

enum : uint8_t {
    fmoIntRange = 0, fmoIntAtLeast = 1, fmoContains = 2, fmoBegins = 3, fmoSimilar = 4,
    fmoEquals = 5, fmoRegExp = 6, fmoWholeWords = 7, fmoDateRange = 8, fmoDateAfter = 9,
    fmoDateWithinDays = 10,
};

struct TFilterFrameRecS
{
    TFields Field = fkxNull;
    QString StringValue; // the sought texts, one per line
    int32_t MaxValue = 0;
    int32_t MinValue = 0;
    double StartDate = 0;
    double EndDate = 0;
    uint8_t Mode = 0;
    bool Revers = false;
    bool CaseSens = false;
    // Computed by Refresh.
    TFieldDataType DataType = fdtString;
    QStringList StringValues;
    std::vector<std::shared_ptr<const TKXRegExp>> Expressions; // one per line in mode 6; nil: none
};
using TFilterFrameRec = TFilterFrameRecS*;

// The lines of a text split at CR LF, CR or LF; a break at the very end adds no empty line.
QStringList FilterValueLines(const QString& text);

class TKXFilter
{
public:
    TKXFilter() = default;
    explicit TKXFilter(const QString& name) : FName(name) {}
    virtual ~TKXFilter();
    TKXFilter(const TKXFilter&) = delete;
    TKXFilter& operator=(const TKXFilter&) = delete;

    const QString& FilterName() const { return FName; }
    void SetFilterName(const QString& name) { FName = name; }
    int Count() const { return int(FItem.size()); }
    TFilterFrameRec GetItem(int index) const; // nil outside 0..Count-1
    // The frame at index takes every stored field of value (effective after Refresh).
    void SetItem(int index, const TFilterFrameRecS& value);

    TFilterFrameRec AddFrame(TFields field, const QString& stringValue, int32_t maxValue, int32_t minValue,
                             double startDate, double endDate, uint8_t mode, bool caseSens, bool revers);
    TFilterFrameRec AddFrame(const TFilterFrameRecS& value); // the stored fields of value
    void Assign(const TKXFilter& source); // Clear, copies of the frames, Refresh
    void Clear();
    void Del(int index);
    void Del(TFilterFrameRec frame);
    int IndexOfFrame(TFilterFrameRec frame) const;

    void Refresh(); // also starts a new pass
    double NowTime() const { return FNowTime; }

    static constexpr std::chrono::milliseconds DefaultRegExpPassBudget{5000};
    std::chrono::nanoseconds RegExpPassBudget() const { return FRegExpBudget; }
    void SetRegExpPassBudget(std::chrono::nanoseconds budget) { FRegExpBudget = budget; }

    virtual bool MatchFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const;
    virtual bool MatchStringFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const;
    virtual bool MatchIntFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const;
    virtual bool MatchDateFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const;
    // Visible items only: every frame (AND; no frames: true) or at least one frame (OR).
    virtual bool Calculate(const TKXDataBase& db, TDBFieldID id) const;
    virtual bool CalculateOR(const TKXDataBase& db, TDBFieldID id) const;

private:
    bool MatchRegExpLines(const TFilterFrameRecS& frame, QStringView text) const;
    [[noreturn]] void FailOverBudget(const QString& pattern) const;

    double FNowTime = 0;
    std::chrono::nanoseconds FRegExpBudget = DefaultRegExpPassBudget;
    mutable std::atomic<int64_t> FRegExpSpentNs{0}; // in this pass
    QString FName;
    std::vector<std::unique_ptr<TFilterFrameRecS>> FItem;
};

// Every frame is matched as text, whatever its field's data type, and Revers is not applied:
// the finder's filter.
class TKXFilterStr : public TKXFilter
{
public:
    using TKXFilter::AddFrame;
    TFilterFrameRec AddFrame(TFields field, const QString& stringValue, uint8_t mode, bool caseSens, bool revers);
    bool MatchFrame(const TKXDataBase& db, TDBFieldID id, const TFilterFrameRecS& frame) const override;
};
