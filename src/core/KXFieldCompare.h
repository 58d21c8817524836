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

#include <QString>
#include <QStringView>

#include <functional>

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

// Raise EKXError for fkxCUEShift and fkxNull (and codes that name no field).
TFieldCompareFunction FieldCompareFunction(const TKXDataBase& db, TFields field, bool useLangLocale,
                                           bool caseSens);
TFieldEqFunction FieldEqFunction(const TKXDataBase& db, TFields field, bool caseSens);
