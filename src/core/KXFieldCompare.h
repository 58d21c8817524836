#pragma once
// How two catalogue items compare and when they count as equal, field by field: the functions
// that TKXDataBase::GetCompareFnc and GetEqFnc hand out, and the text comparisons under them.
//
// A comparison returns a number whose sign alone counts (negative: the first item sorts
// first). The functions hold no state of their own beyond the catalogue they read, never
// overflow (sizes of 2 GB and more keep their sign) and are antisymmetric. Dates and
// durations compare by their rounded difference, so near values count as equal: such a
// comparison is not transitive, which the catalogue's quicksort tolerates.
//
// Thread rules: a function may be called from any thread that may read the items (the main
// thread, or a worker under the catalogue's read lock). Each thread gets its own collators.

#include "KXFields.h"
#include "KXIDLists.h"

#include "KXItemRecord.h"

#include <QCollatorSortKey>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class TKXDataBase;

using TFieldEqFunction = std::function<bool(TDBFieldID, TDBFieldID)>;

enum TKXTextCompare : uint8_t {
    tcOrdinal,      // code unit by code unit
    tcAsciiFolded,  // ordinal after folding a..z to upper case (other letters keep their case)
    tcLocale,       // the collation of the default locale, with case
    tcLocaleWOCase, // the same collation ignoring case
};

// CaseSens and UseLangLocale choose one of the four.
TKXTextCompare TextCompareKind(bool useLangLocale, bool caseSens);
int CompareTexts(QStringView a, QStringView b, TKXTextCompare kind);
// Both texts upper-cased, then compared exactly.
bool UpperCasedEqual(QStringView a, QStringView b);
// The texts put into upper case as the filters and equalities compare them.
QString UpperCased(const QString& s);

// The value one item is compared by for one field. A sort makes every item's key once and
// compares keys, which gives what comparing the items with the field's function gives.
struct TFieldSortKey
{
    int64_t Number = 0; // numbers, flags, dictionary positions
    double Real = 0;    // dates and durations
    QString Text;
    std::optional<QCollatorSortKey> Collated; // the text prepared for the locale's order
};

// The comparison of one field (the table behind GetCompareFnc).
class TFieldKeyOrder
{
public:
    // Raises EKXError for fkxCUEShift and fkxNull (and codes that name no field).
    TFieldKeyOrder(const TKXDataBase& db, TFields field, bool useLangLocale, bool caseSens);
    // collate: prepare texts for the locale's order too (worth it when a key is compared
    // many times).
    void MakeKey(TDBFieldID id, TFieldSortKey& key, bool collate) const;
    int Compare(const TFieldSortKey& a, const TFieldSortKey& b) const;
    int Compare(TDBFieldID a, TDBFieldID b) const;

private:
    enum TSource : uint8_t { srcNumber, srcDate, srcRank, srcListed, srcString, srcDerived, srcExtra, srcSerial };
    enum TKeyKind : uint8_t { kkNumber, kkRounded, kkRoundedReversed, kkExact, kkTextReversed, kkText };

    const TKXDataBase& FDB;
    TFields FField;
    TSource FSource = srcNumber;
    TKeyKind FKind = kkNumber;
    TKXTextCompare FText = tcOrdinal;
    TKXDictionaryKind FListed = dkGenres;
    TDynString FString = dsTitle;
};

// Raise EKXError for fkxCUEShift and fkxNull (and codes that name no field).
TFieldCompareFunction FieldCompareFunction(const TKXDataBase& db, TFields field, bool useLangLocale,
                                           bool caseSens);
TFieldEqFunction FieldEqFunction(const TKXDataBase& db, TFields field, bool caseSens);
